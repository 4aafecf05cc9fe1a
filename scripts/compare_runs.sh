#!/usr/bin/env bash
# Plays the same whole game (tools/runs/whole_game.txt) on two builds of gubbos-headless over the
# same data and compares what came out byte for byte: frame buffer and DAC every 10 retraces,
# the sound as a WAV, the console and the log. For changes that must not change behaviour:
#   scripts/compare_runs.sh OLD/gubbos-headless NEW/gubbos-headless DATA_DIR
# Exit code 0 when every file is the same.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 OLD_HEADLESS NEW_HEADLESS DATA_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
script="$here/tools/runs/whole_game.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

record() {
  local bin=$1 out=$2
  mkdir -p "$out"
  local args=()
  for ((n = 0; n <= 4100; n += 10)); do args+=(--dump "$n:$out/$n.dump"); done
  "$bin" --data "$3" --seed 1 --script "$script" --wav "$out/run.wav" --log "$out/run.log" \
    "${args[@]}" >"$out/console.txt"
}
record "$1" "$work/old" "$3"
record "$2" "$work/new" "$3"
dumps=("$work"/old/*.dump)
frames=${#dumps[@]}
if diff -rq "$work/old" "$work/new"; then
  echo "same: $frames frame dumps, the WAV ($(stat -c %s "$work/old/run.wav") bytes), console and log"
else
  echo "the runs differ" >&2
  exit 1
fi
