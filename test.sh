#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test: the suites (with a JACK
# server on the dummy driver for the backend tests), the same suites built again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the install test, the engine stress test
# under ThreadSanitizer, and each file reader's fuzzer for a short fixed time. Prints the
# time each stage took.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)

# Runs a stage and tells how long it took.
stage() {
  local name=$1 started=$SECONDS
  shift
  "$@"
  echo "test.sh: $name took $((SECONDS - started)) s"
}

stage "set-up" "$root/scripts/setup.sh"
python3 "$root/scripts/check_layers.py" "$root"
stage "build" "$root/scripts/build.sh" "$root/build"

trap '"$root/scripts/jack_server.sh" stop' EXIT
# Without its server every JACK suite would skip and the run would pass untested.
if ! jack_server=$("$root/scripts/jack_server.sh" start); then
  echo "test.sh: the JACK server for the JACK suites did not start" >&2
  exit 1
fi
export JACK_DEFAULT_SERVER=$jack_server

# The suites without the JACK label see no server at all (a name nobody serves): parallel test
# programs would otherwise list each other's JACK ports as devices while they come and go.
# The suites that make JACK clients run one at a time after the others.
no_server=tavelo-no-server
suites() (
  cd "$root/build"
  JACK_DEFAULT_SERVER=$no_server QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" -LE jack
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -L jack
)
stage "suites" suites

# Every suite again under AddressSanitizer: a freed event block is poisoned there, and the
# random-input test of the window runs for a short fixed time.
stage "suites under AddressSanitizer" "$root/scripts/asan_suites.sh" "$root/build-asan"

# The installed copy: programs, desktop entry, song file type, manual pages, Debian package.
stage "install test" "$root/scripts/install_test.sh" "$root/build"

stress() (
  BUILD_TARGETS=tests_engine_stress "$root/scripts/build.sh" "$root/build-tsan" -DTAVELO_SANITIZE=thread
  # The stress test plays on loopback devices only; no JACK client under the sanitizer.
  JACK_DEFAULT_SERVER=$no_server TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/tests_engine_stress"
)
stage "stress test under ThreadSanitizer" stress

stage "fuzzers" env FUZZ_SECONDS="${FUZZ_SECONDS:-20}" "$root/scripts/fuzz.sh" "$root/build-fuzz"
