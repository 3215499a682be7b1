#!/usr/bin/env bash
# Starts or stops a JACK server with the dummy driver for the tests and the timing harness.
#   jack_server.sh start   prints the server name to export as JACK_DEFAULT_SERVER
#   jack_server.sh stop    stops the server this script started
# A server already reachable (under $JACK_DEFAULT_SERVER or the default name) is used as it
# is and never stopped. The dummy driver needs no sound card.
set -euo pipefail
state=${TMPDIR:-/tmp}/tavelo-jack-$(id -u)
name=${TAVELO_JACK_NAME:-tavelo-test-$(id -u)}

answers() { JACK_DEFAULT_SERVER=$1 timeout 5 jack_lsp >/dev/null 2>&1; }

case ${1:-} in
start)
    if answers "${JACK_DEFAULT_SERVER:-default}"; then
        echo "${JACK_DEFAULT_SERVER:-default}"
        exit 0
    fi
    if answers "$name"; then
        echo "$name"
        exit 0
    fi
    mkdir -p "$state"
    JACK_NO_AUDIO_RESERVATION=1 nohup jackd -n "$name" -S -d dummy -r 48000 -p 256 >"$state/jackd.log" 2>&1 &
    echo $! >"$state/jackd.pid"
    for _ in $(seq 50); do
        if answers "$name"; then
            echo "$name"
            exit 0
        fi
        sleep 0.1
    done
    echo "jack_server.sh: jackd did not answer; see $state/jackd.log" >&2
    exit 1
    ;;
stop)
    if [[ -f $state/jackd.pid ]]; then
        pid=$(cat "$state/jackd.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        rm -f "$state/jackd.pid"
    fi
    ;;
*)
    echo "usage: jack_server.sh start|stop" >&2
    exit 2
    ;;
esac
