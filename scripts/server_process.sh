# Sourced by the server scripts: waiting for a server started in the background, and
# stopping the one a script started.

# Runs "${@:3}" (it asks the server and says what to export) until it succeeds, for five
# seconds at the most; $1 names the server and $2 its log in the message if it never does.
await_server() {
    local server=$1 log=$2
    shift 2
    for _ in $(seq 50); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    echo "$(basename "$0"): $server did not answer; see $log" >&2
    return 1
}

# Stops the server whose process id the file holds and waits until it has gone.
stop_server() {
    local pidfile=$1 pid
    [[ -f $pidfile ]] || return 0
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$pidfile"
}
