#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test: the suites (with a JACK
# server on the dummy driver for the backend tests), the install test, the engine stress
# test under ThreadSanitizer, and each file reader's fuzzer for a short fixed time.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
python3 "$root/scripts/check_layers.py" "$root"
"$root/scripts/build.sh" "$root/build"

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
(cd "$root/build" &&
  JACK_DEFAULT_SERVER=$no_server QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" -LE jack &&
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -L jack)

# The installed copy: programs, desktop entry, song file type, manual pages, Debian package.
"$root/scripts/install_test.sh" "$root/build"

BUILD_TARGETS=tests_engine_stress "$root/scripts/build.sh" "$root/build-tsan" \
  -DTAVELO_SANITIZE=thread
# The stress test plays on loopback devices only; no JACK client under the sanitizer.
JACK_DEFAULT_SERVER=$no_server TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/tests_engine_stress"

FUZZ_SECONDS=${FUZZ_SECONDS:-20} "$root/scripts/fuzz.sh" "$root/build-fuzz"
