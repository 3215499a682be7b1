#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 into build-fuzz (or $1) and runs each for a
# fixed time (FUZZ_SECONDS, default 20). Fails when any target finds a fault.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-20}
jobs=${FUZZ_JOBS:-2}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Every library is built with coverage and sanitizers so that the fuzzer sees inside it.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g"
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVELO_FUZZ=ON -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
targets=()
for source in "$root"/tests/fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build "$build" --target "${targets[@]}" -j "$jobs"
failed=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target (${seconds} s)"
  if ! (cd "$build" && "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=0 "$corpus" 2>"$build/$target.log"); then
    echo "$target found a fault; see $build/$target.log and the crash file in $build"
    tail -n 30 "$build/$target.log"
    failed=1
  fi
done
exit $failed
