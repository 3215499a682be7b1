#!/usr/bin/env bash
# Starts or stops a PipeWire server of the checks' own, headless, on its dummy driver at
# 48000 Hz and 256 frames a period (as scripts/jack_server.sh starts jackd), for running JACK
# clients through PipeWire's JACK library (pw-jack).
#   pipewire_server.sh start   prints PIPEWIRE_RUNTIME_DIR=... and PIPEWIRE_REMOTE=... to export
#   pipewire_server.sh stop    stops the server this script started
# The server listens in a runtime folder of its own under $TMPDIR, so it never meets the
# user's desktop PipeWire nor another check's server. No session manager is needed: PipeWire
# schedules JACK clients on its highest-priority driver by itself.
set -euo pipefail
name=${TAVELO_PIPEWIRE_NAME:-tavelo-pipewire-$(id -u)}
state=${TMPDIR:-/tmp}/$name
runtime=$state/runtime

source "$(dirname "$0")/server_process.sh"

answers() { PIPEWIRE_RUNTIME_DIR=$runtime PIPEWIRE_REMOTE=$name timeout 5 pw-cli info 0 >/dev/null 2>&1; }

announce() {
    echo "PIPEWIRE_RUNTIME_DIR=$runtime"
    echo "PIPEWIRE_REMOTE=$name"
}
ready() { answers && announce; }

write_config() {
    cat >"$state/server.conf" <<EOF
context.properties = {
    core.daemon = true
    core.name = $name
    link.max-buffers = 16
    default.clock.rate = 48000
    default.clock.allowed-rates = [ 48000 ]
    default.clock.quantum = 256
    default.clock.min-quantum = 256
    default.clock.max-quantum = 256
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt args = { nice.level = -11 } flags = [ ifexists nofail ] }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
]
context.objects = [
    { factory = metadata args = { metadata.name = default } }
    { factory = spa-node-factory
        args = {
            factory.name = support.node.driver
            node.name = Dummy-Driver
            node.group = pipewire.dummy
            priority.driver = 20000
        }
    }
]
EOF
}

case ${1:-} in
start)
    if ! command -v pipewire >/dev/null || ! command -v pw-jack >/dev/null; then
        echo "pipewire_server.sh: pipewire or pw-jack is not installed" >&2
        exit 1
    fi
    if answers; then
        announce
        exit 0
    fi
    mkdir -p "$runtime"
    chmod 700 "$runtime"
    write_config
    PIPEWIRE_RUNTIME_DIR=$runtime nohup pipewire -c "$state/server.conf" >"$state/pipewire.log" 2>&1 &
    echo $! >"$state/pipewire.pid"
    await_server pipewire "$state/pipewire.log" ready
    ;;
stop)
    stop_server "$state/pipewire.pid"
    ;;
*)
    echo "usage: pipewire_server.sh start|stop" >&2
    exit 2
    ;;
esac
