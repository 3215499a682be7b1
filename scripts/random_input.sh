#!/usr/bin/env bash
# Runs the random-input test of the real window under AddressSanitizer with fresh seeds (./test.sh
# replays only its fixed list): SECONDS (default 600) per run, RUNS runs (default 1), each with a
# seed of its own unless TAVELO_RANDOM_SEED gives one to replay. Builds build-asan (or $BUILD) first.
#   scripts/random_input.sh [SECONDS [RUNS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-asan}
seconds=${1:-600}
runs=${2:-1}

source "$root/scripts/asan_env.sh"
asan_build "$build" tests_gui

# The window plays and records on loopback devices; no JACK server is needed.
export JACK_DEFAULT_SERVER=${JACK_DEFAULT_SERVER:-tavelo-no-server} QT_QPA_PLATFORM=offscreen
for run in $(seq "$runs"); do
  echo "== random input, run $run of $runs, $seconds s"
  TAVELO_RANDOM_SECONDS=$seconds "$build/tests/gui/tests_gui" --gtest_filter=RandomInputTest.FreshSeedForAGivenTime
done
