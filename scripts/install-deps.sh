#!/usr/bin/env bash
# Installs the Debian 12 packages of the named groups, all from one apt-get call; idempotent (does
# nothing when they are all present). Without arguments: core and window, what the build and the
# whole test suite use.
#   core    compiler, CMake, Ninja and the libraries the build links; GoogleTest, Google Benchmark;
#           Mesa's EGL and GLES drivers for the headless pictures and their tests
#   window  Xvfb, for the window test and for playing under xvfb-run without a display
#   fuzz    clang and its sanitizer runtimes, for the fuzz targets and the sanitizer stages of .ci/run
# Usage: scripts/install-deps.sh [core] [window] [fuzz]
set -euo pipefail
core=(
  g++ cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev nlohmann-json3-dev libpugixml-dev libsqlite3-dev libasio-dev
  libcurl4-openssl-dev libssl-dev libpng-dev libstb-dev
  libsdl2-dev libegl-dev libgles-dev libmpg123-dev libcli11-dev libboost-stacktrace-dev
  libfreetype-dev fonts-dejavu-core libtinygltf-dev
  libegl-mesa0 libgl1-mesa-dri libgles2
)
window=(xvfb xauth)
fuzz=(clang libclang-rt-14-dev)

[ $# -gt 0 ] || set -- core window
packages=()
for group in "$@"; do
  case $group in
    core) packages+=("${core[@]}") ;;
    window) packages+=("${window[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    *) echo "install-deps: unknown group $group (core, window, fuzz)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "install-deps: installing ${#missing[@]} packages ($*): ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
echo "install-deps: done" >&2
