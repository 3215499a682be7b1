#!/usr/bin/env bash
# Whole-process figures of tavelo-cli on large MIDI files. Usage: bench/cli_batch.sh BUILD_DIR
#  1. apply of one function on one track of a 400 000-event file, against the same job as a
#     Python script with mido (/usr/bin/python3): the ratio must stay at 20 or more.
#  2. convert of a 3 000 000-event file to a song file (the pool sized to the file), beside
#     midicsv reading the same file: wall time and peak memory.
# The MIDI output per event, one pattern against the whole song, is bench_midi_export.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Format 1: a conductor chunk, then TRACKS chunks of EVENTS events each: notes with running
# status, the note-off a note-on of velocity 0, as sequencers write them.
generate() {
    /usr/bin/python3 - "$@" <<'PY'
import struct, sys
path, tracks, events = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def chunk(body):
    body += b'\x00\xff\x2f\x00'
    return b'MTrk' + struct.pack('>I', len(body)) + body
out = [b'MThd' + struct.pack('>IHHH', 6, 1, tracks + 1, 192),
       chunk(b'\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x58\x04\x04\x02\x18\x08')]
for t in range(tracks):
    body = bytearray(b'\x00' + bytes([0x90 | (t % 16)]) + bytes([36 + t % 48, 100]))
    for i in range(1, events):
        on = i % 2 == 0
        body += bytes([4 if on else 1, 36 + (t + i // 2) % 48, 100 if on else 0])
    out.append(chunk(bytes(body)))
open(path, 'wb').write(b''.join(out))
PY
}

cat > "$work/transpose.py" <<'PY'
import sys
import mido
song = mido.MidiFile(sys.argv[1])
for i, message in enumerate(song.tracks[1]):
    if message.type in ('note_on', 'note_off'):
        song.tracks[1][i] = message.copy(note=min(127, message.note + 12))
song.save(sys.argv[2])
PY

generate "$work/400k.mid" 16 25000
echo "== apply modify transpose=12 on track 1 of 400 000 events: tavelo-cli (A) vs Python mido (B)"
farm-bench -n 5 --timeout 600 --vs "/usr/bin/python3 $work/transpose.py $work/400k.mid $work/out_py.mid" \
    -- "$build/tavelo-cli" apply "$work/400k.mid" "$work/out.mid" modify transpose=12

generate "$work/3m.mid" 16 187500
echo "== convert of 3 000 000 events to a song file: tavelo-cli (A) vs midicsv (B)"
farm-bench -n 3 --timeout 600 --vs "sh -c 'exec midicsv $work/3m.mid $work/3m.csv'" \
    -- "$build/tavelo-cli" convert "$work/3m.mid" "$work/3m.sng"
echo "== peak memory (/usr/bin/time -v)"
/usr/bin/time -v "$build/tavelo-cli" convert "$work/3m.mid" "$work/3m.sng" 2>&1 | grep -E "Maximum resident|Elapsed"
/usr/bin/time -v midicsv "$work/3m.mid" "$work/3m.csv" 2>&1 | grep -E "Maximum resident|Elapsed"
ls -l "$work/3m.mid" "$work/3m.sng" | awk '{print $5, $9}'
