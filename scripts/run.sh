#!/usr/bin/env bash
# Installs what is missing, builds the game, and lets the built-in player play the first level
# headless on a fresh, temporary save: the level's line on standard output, a progress line on
# standard error. Arguments are added to that run (for example: --levels all, --trace events,
# --screenshots shots/); a --data-dir or --seed given replaces the run's own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" salon
build=${BUILD_DIR:-$root/build}

given=" $* "
run=("$build/bin/salon" --headless)
case $given in *" --replay"*) ;; *) run+=(--autoplay) ;; esac
case $given in *" --seed"*) ;; *) run+=(--seed 1) ;; esac
data=
case $given in
  *" --data-dir"*|*" --replay"*) ;;
  *) data=$(mktemp -d); run+=(--data-dir "$data") ;;
esac
[ -z "$data" ] || trap 'rm -rf "$data"' EXIT
run+=("$@")
echo "run.sh: ${run[*]}" >&2
status=0
"${run[@]}" || status=$?
exit "$status"
