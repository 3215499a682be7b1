#!/usr/bin/env bash
# Speed of `tavelo-cli render` on a three-minute song: eight tracks of eighth notes at
# 120 bpm, each on its own channel and program. Usage: bench/render_speed.sh BUILD_DIR
# Prints the renderer's own "rendered ... (Nx real time)" line.
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/song.mid" <<'PY'
import sys
import mido

song = mido.MidiFile(ticks_per_beat=192)
for track_number in range(8):
    track = mido.MidiTrack()
    track.append(mido.Message('program_change', channel=track_number, program=track_number * 8, time=0))
    for n in range(720):
        key = 48 + (track_number * 3 + n) % 36
        track.append(mido.Message('note_on', channel=track_number, note=key, velocity=96, time=0 if n == 0 else 48))
        track.append(mido.Message('note_off', channel=track_number, note=key, velocity=64, time=48))
    song.tracks.append(track)
song.save(sys.argv[1])
PY
"$build/tavelo-cli" convert "$work/song.mid" "$work/song.sng" >/dev/null
"$build/tavelo-cli" render "$work/song.sng" "$work/song.wav"
