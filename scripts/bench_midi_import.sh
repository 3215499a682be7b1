#!/usr/bin/env bash
# Whole-process timing of our MIDI file import against midicsv reading the same file:
# a 400 000-event format-1 file, several runs each, alternating, medians and their ratio.
# Usage: scripts/bench_midi_import.sh [build folder] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-9}
bench=$build/bench/bench_midi_import
[[ -x $bench ]] || { echo "build the bench_midi_import target in $build first" >&2; exit 2; }
command -v midicsv >/dev/null || { echo "midicsv is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/400k.mid
"$bench" --generate "$file"
echo "file: $(stat -c %s "$file") bytes, $(midicsv "$file" | grep -c '_c,') channel messages"

# Milliseconds of one run of the command, its output thrown away.
run_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

"$bench" --import-once "$file"
midicsv "$file" >/dev/null
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
    ours+=("$(run_ms "$bench" --import-once "$file")")
    theirs+=("$(run_ms midicsv "$file")")
done
a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${theirs[@]}" | median)
echo "import (ours):  median ${a} ms over $runs runs (${ours[*]})"
echo "midicsv:        median ${b} ms over $runs runs (${theirs[*]})"
awk -v a="$a" -v b="$b" 'BEGIN {printf "midicsv / ours: %.2f (goal: at least 2)\n", (a > 0 ? b / a : 0)}'
