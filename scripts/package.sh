#!/usr/bin/env bash
# Sets up, builds the installed parts into build/ (or $1) and makes the Debian package there;
# prints the package's path (everything else goes to the error output).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/setup.sh" >&2
BUILD_TARGETS=${BUILD_TARGETS:-tavelo tavelo-cli tav_time tavelo_manual_pages} "$root/scripts/build.sh" "$build" >&2
rm -f "$build"/tavelo_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/tavelo_*.deb
