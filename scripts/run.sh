#!/usr/bin/env bash
# Installs what is missing, builds, and lets the built-in player play the first level headless on a
# fresh, temporary save: the level's line on standard output, a progress line on standard error.
# Extra arguments go to salon instead (for example: --headless --autoplay --levels all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
if [ $# -gt 0 ]; then exec "$build/bin/salon" "$@"; fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
status=0
"$build/bin/salon" --headless --autoplay --seed 1 --data-dir "$data" || status=$?
exit "$status"
