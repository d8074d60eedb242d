#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the test suite. Arguments go to ctest
# (for example: -R SalonCli, or --repeat until-fail:3).
#   BUILD_DIR, BUILD_TYPE, JOBS, CMAKE_ARGS: as for scripts/build.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
ctest --test-dir "$build" --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 300 "$@"
