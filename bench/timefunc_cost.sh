#!/usr/bin/env bash
# TIMEFUNC's cost for the dense song (24 tracks of sixteenth notes at 120 bpm): the
# instructions per second of playback that callgrind counts inside TIMEFUNC, and the share
# of one core the same playback takes at native speed. Usage: bench/timefunc_cost.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
bench=$build/bench/bench_engine
filter=--benchmark_filter=BM_TimeFuncPerSecondOfPlayback
seconds=600  # playback seconds the benchmark runs (kPlaybackSeconds)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

valgrind --tool=callgrind --toggle-collect=TIMEFUNC --callgrind-out-file="$work/callgrind.out" \
    "$bench" "$filter" >/dev/null 2>"$work/valgrind.log"
instructions=$(callgrind_annotate "$work/callgrind.out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')

"$bench" "$filter" --benchmark_format=json >"$work/native.json"
cpu_us=$(/usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["benchmarks"][0]["cpu_time"])' \
    "$work/native.json")

awk -v ir="$instructions" -v s="$seconds" -v us="$cpu_us" 'BEGIN {
    printf "TIMEFUNC: %.0f instructions per second of playback (callgrind)\n", ir / s
    printf "TIMEFUNC: %.1f us of processor time per second of playback = %.4f %% of one core\n", us, us / 10000
}'
