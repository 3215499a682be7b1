#!/usr/bin/env bash
# The JACK transport with another client on the server: how long after a transport start the
# song's first note reaches that client's input (follow), how long after a locate while
# rolling the note of the new place does, and in how many of the rolling cycles the song,
# leading, reported bar, beat and tick. Usage: bench/jack_transport.sh BUILD_DIR [RUNS]
# Needs a JACK server (scripts/jack_server.sh start) and python3-jack-client.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for _ in $(seq "$runs"); do
    /usr/bin/python3 "$root/tests/jack_transport/transport_peer.py" measure "$build/tavelo-cli" "$work" |
        sed -n 's/^figures //p'
done | /usr/bin/python3 -c '
import json, statistics, sys
runs = [json.loads(line) for line in sys.stdin if line.strip()]
def line(key, unit):
    values = sorted(r[key] for r in runs if key in r)
    if values:
        print("%-32s min %7.2f  median %7.2f  max %7.2f %s  (%d runs)" %
              (key, values[0], statistics.median(values), values[-1], unit, len(values)))
print("period %.3f ms" % runs[0]["period_ms"])
line("follow_start_to_first_note_ms", "ms")
line("follow_locate_to_new_note_ms", "ms")
rolling = sum(r.get("lead_cycles_rolling", 0) for r in runs)
with_bbt = sum(r.get("lead_cycles_with_bbt", 0) for r in runs)
print("lead: bar, beat and tick in %d of %d rolling cycles" % (with_bbt, rolling))
'
