#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game headless (extra arguments go to salon).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
if [ $# -eq 0 ]; then set -- --headless; fi
exec "$build/bin/salon" "$@"
