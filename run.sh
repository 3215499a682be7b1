#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and starts the sequencer with an optional FILE.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/tavelo" "$@"
