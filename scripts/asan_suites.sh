#!/usr/bin/env bash
# Builds every test suite with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan
# (or $1) and runs them all: the suites without the jack label in parallel with no JACK server
# in sight, then the JACK suites one at a time on the server named by JACK_DEFAULT_SERVER.
# Any sanitizer report, leaks included, fails the suite that made it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-asan}
source "$root/scripts/asan_env.sh"

# Only what the suites run: the test programs, tavelo-cli they start, the MIDI library they
# load and the program that is tested without a display.
targets=(tavelo tavelo-cli tav_sound)
for dir in "$root"/tests/*/; do
  suite=$(basename "$dir")
  case $suite in support | fuzz | fixtures) continue ;; esac
  compgen -G "$dir*.cpp" >/dev/null && targets+=("tests_$suite")
done
asan_build "$build" "${targets[@]}"

cd "$build"
JACK_DEFAULT_SERVER=tavelo-no-server QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" -LE jack
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -L jack
