#!/bin/sh
# Brings what the fuzz runs of a build found into the corpus kept in the repository: for each
# target, the build's corpus and the kept one are minimised together (libFuzzer's -merge=1, the
# fewest inputs that reach every feature either reaches) into fuzz/corpus/<target>/, and the
# sizes are printed. Fails when the kept corpus grows past 2 MB in all.
#
# Usage: fuzz/keep_corpus.sh <fuzz build folder> [target...]
set -eu

build=${1:?usage: fuzz/keep_corpus.sh <fuzz build folder> [target...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
out="$build/fuzz"
targets=${*:-$(cd "$out" && ls fuzz_* | sed 's/^fuzz_//')}
limit=$((2 * 1024 * 1024))

bytes() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }

for name in $targets; do
  kept="$here/corpus/$name"
  fresh="$out/kept.$name"
  rm -rf "$fresh"
  mkdir -p "$fresh" "$kept" "$out/corpus/$name"
  # The same limits as the runs, so that no input kept is one a run would refuse.
  "$out/fuzz_$name" -merge=1 -max_len=8192 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=16 \
    "$fresh" "$kept" "$out/corpus/$name" > "$out/kept.$name.log" 2>&1
  rm -rf "$kept"
  mv "$fresh" "$kept"
  printf '%-18s %5s inputs %9s bytes\n' "$name" "$(ls "$kept" | wc -l)" "$(bytes "$kept")"
done

total=$(bytes "$here/corpus")
printf '%-18s %22s bytes\n' all "$total"
if [ "$total" -gt "$limit" ]; then
  echo "the kept corpus is over 2 MB; minimise it further before keeping it" >&2
  exit 1
fi
