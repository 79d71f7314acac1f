#!/usr/bin/env bash
# Lets every fuzz target of a build made with -DVELTRANE_FUZZ=ON search for a
# while, each from its seed corpus, as many at once as the machine has cores:
#
#   tests/fuzz/run_fuzzers.sh BUILD [SECONDS]
#
# SECONDS (60 unless given) is the time for all of them together. Each target
# works in BUILD/fuzz/READER: its corpus (the seeds and what it found new),
# its log, and the input of anything it found. Fails when a target found
# something, with the end of its log.
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)

targets=("$build"/tests/fuzz/*_fuzz)
if [ ! -x "${targets[0]}" ]; then
  echo "no fuzz targets in $build (configure it with -DVELTRANE_FUZZ=ON)" >&2
  exit 1
fi
jobs=$(nproc)
rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
each=$(( seconds / rounds ))
[ "$each" -ge 1 ] || each=1

# A target's process ends in a crash report, not through its PC's clean-up:
# the PCs it makes go into a folder of its own.
run_target() {
  local target=$1
  local reader
  reader=$(basename "$target" _fuzz)
  local work="$build/fuzz/$reader"
  mkdir -p "$work/corpus" "$work/tmp"
  find "$here/corpus/$reader" -maxdepth 1 -type f -exec cp {} "$work/corpus/" \;
  if TMPDIR="$work/tmp" UBSAN_OPTIONS=print_stacktrace=1 "$target" -max_total_time="$each" -timeout=30 \
      -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" >"$work/log" 2>&1; then
    echo "$reader: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/log" | grep -o '[0-9]*$') inputs in ${each} s"
  else
    echo "$reader: FOUND A FAULT (input and log in $work)"
    tail -n 60 "$work/log"
    return 1
  fi
  rm -rf "$work/tmp"
}

failed=0
running=0
for target in "${targets[@]}"; do
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
