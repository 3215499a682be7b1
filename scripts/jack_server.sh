#!/usr/bin/env bash
# Starts or stops a JACK server with the dummy driver for the tests and the timing harness.
#   jack_server.sh start   prints the server name to export as JACK_DEFAULT_SERVER
#   jack_server.sh stop    stops the server this script started
# A server already reachable (under $JACK_DEFAULT_SERVER or the default name) is used as it
# is and never stopped. The dummy driver needs no sound card.
set -euo pipefail
state=${TMPDIR:-/tmp}/tavelo-jack-$(id -u)
name=${TAVELO_JACK_NAME:-tavelo-test-$(id -u)}

source "$(dirname "$0")/server_process.sh"

answers() { JACK_DEFAULT_SERVER=$1 timeout 5 jack_lsp >/dev/null 2>&1; }
ready() { answers "$name" && echo "$name"; }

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
    await_server jackd "$state/jackd.log" ready
    ;;
stop)
    stop_server "$state/jackd.pid"
    ;;
*)
    echo "usage: jack_server.sh start|stop" >&2
    exit 2
    ;;
esac
