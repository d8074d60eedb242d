#!/usr/bin/env bash
# Runs every fuzz target of a build for a short while on its corpus (fuzz/corpus/NAME for fuzz_NAME),
# on a scratch copy so that the repository's corpus stays as it is. Fails when any target finds a
# crash, a sanitizer report or a time-out; what it found is kept in BUILD/fuzz-findings.
# Usage: scripts/fuzz-smoke.sh BUILD_DIR [SECONDS_EACH]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: fuzz-smoke.sh BUILD_DIR [SECONDS_EACH]}
seconds=${2:-30}
findings="$build/fuzz-findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$findings"
mapfile -t targets < <(find "$build/fuzz" -type f -name 'fuzz_*' -perm -u+x | sort)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz-smoke: no fuzz targets under $build/fuzz" >&2
  exit 1
fi
failed=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  name=${name#fuzz_}
  mkdir -p "$scratch/$name"
  if [ -d "$root/fuzz/corpus/$name" ]; then
    cp -r "$root/fuzz/corpus/$name/." "$scratch/$name/"
    rm -f "$scratch/$name/README.md"
  fi
  echo "fuzz-smoke: $name for ${seconds}s"
  if ! "$target" "$scratch/$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=70000 \
       -print_final_stats=1 -artifact_prefix="$findings/$name-" >"$findings/$name.log" 2>&1; then
    echo "fuzz-smoke: $name FAILED (see $findings/$name.log)" >&2
    tail -n 40 "$findings/$name.log" >&2
    failed+=("$name")
  else
    grep -E '^stat::number_of_executed_units' "$findings/$name.log" | sed "s/^/fuzz-smoke: $name /" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz-smoke: failed: ${failed[*]}" >&2
  exit 1
fi
