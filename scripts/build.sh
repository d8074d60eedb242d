#!/usr/bin/env bash
# Installs what is missing, configures and builds. Arguments are the targets to build (all when none).
#   BUILD_DIR   build folder (default build/)      BUILD_TYPE  CMake build type (default RelWithDebInfo)
#   JOBS        parallel jobs (default all cores)  CMAKE_ARGS  more options for the configure step
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}
# The first configure of a folder is shown (what was found, what is missing); later ones are quiet.
configure=(cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}")
# shellcheck disable=SC2206  # CMAKE_ARGS is a list of options
configure+=(${CMAKE_ARGS:-})
if [ -f "$build/CMakeCache.txt" ]; then "${configure[@]}" >/dev/null; else "${configure[@]}"; fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
