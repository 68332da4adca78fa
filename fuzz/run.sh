#!/bin/sh
# Runs every fuzz target of a fuzz build for FUZZ_SECONDS seconds, FUZZ_JOBS targets at a time,
# from fresh seeds, the corpus kept in the repository (fuzz/corpus/<target>/, where the long runs
# left off) and the one the earlier runs of this build grew, and prints for each target how many
# inputs it ran and how many it found at fault. Fails when any target found one. Each target's
# findings folder starts empty, so what it holds afterwards is what this run found; what the run
# before found is moved to findings-before/.
#
# Usage: fuzz/run.sh <fuzz build folder> [target...]
set -eu

build=${1:?usage: fuzz/run.sh <fuzz build folder> [target...]}
shift
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
out="$build/fuzz"
targets=${*:-$(cd "$out" && ls fuzz_* | sed 's/^fuzz_//')}

rm -rf "$out/seeds" "$out/logs"
"$out/zintaro_fuzz_seeds" "$out/seeds"
mkdir -p "$out/logs"

# One target: a corpus of its own that grows from run to run, and this run's findings kept apart
# (an older run's would count again, or stand beside the new ones as if found now). The kept
# corpus is only read; fuzz/keep_corpus.sh brings what a run found into it.
# A single input may allocate at most 16 MB: the game's loaders never need more than a few
# hundred kilobytes, whatever a file claims.
run_one() {
  name=$1
  rm -rf "$out/findings-before/$name"
  if [ -d "$out/findings/$name" ]; then
    mkdir -p "$out/findings-before"
    mv "$out/findings/$name" "$out/findings-before/$name"
  fi
  mkdir -p "$out/corpus/$name" "$out/findings/$name" "$out/seeds/$name"
  dict=""
  [ -f "$here/$name.dict" ] && dict="-dict=$here/$name.dict"
  kept=""
  [ -d "$here/corpus/$name" ] && kept="$here/corpus/$name"
  # shellcheck disable=SC2086
  "$out/fuzz_$name" "$out/corpus/$name" $kept "$out/seeds/$name" $dict \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=16 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$out/findings/$name/" \
    > "$out/logs/$name.log" 2>&1 || true
}

running=0
for name in $targets; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait

status=0
printf '%-18s %12s %9s\n' target executions findings
for name in $targets; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$name.log" | tail -n 1)
  found=$(find "$out/findings/$name" -type f \( -name 'crash-*' -o -name 'leak-*' -o \
    -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-18s %12s %9s\n' "$name" "${runs:-?}" "$found"
  if [ "$found" -gt 0 ] || [ -z "$runs" ]; then
    status=1
    echo "  see $out/logs/$name.log and $out/findings/$name/" >&2
  fi
done
exit $status
