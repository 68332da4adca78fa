#!/bin/sh
# fuzz/run.sh over a build folder of stand-in fuzz targets: a run that finds a fault fails and
# keeps it; the next run starts without it, passes when it finds nothing, and has moved the
# earlier finding to findings-before/.
#
#   fuzz_run_test.sh SOURCE_FOLDER
set -eu
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/build/fuzz
mkdir -p "$out"

cat > "$out/zintaro_fuzz_seeds" <<'SEEDS'
#!/bin/sh
mkdir -p "$1/demo"
SEEDS
# A stand-in for a libFuzzer target: it ran 5 inputs, and one of them crashed it when
# $out/crash says so.
cat > "$out/fuzz_demo" <<TARGET
#!/bin/sh
for argument; do
  case \$argument in -artifact_prefix=*) prefix=\${argument#-artifact_prefix=} ;; esac
done
echo 'stat::number_of_executed_units: 5'
if [ -f "$out/crash" ]; then
  echo crashing > "\${prefix}crash-0001"
  exit 1
fi
TARGET
chmod +x "$out/zintaro_fuzz_seeds" "$out/fuzz_demo"

touch "$out/crash"
if FUZZ_SECONDS=1 sh "$source/fuzz/run.sh" "$work/build" demo > "$work/first" 2>&1; then
  echo "a run that found a fault passed"; cat "$work/first"; exit 1
fi
test -f "$out/findings/demo/crash-0001" || { echo "the finding was not kept"; exit 1; }

rm "$out/crash"
if ! FUZZ_SECONDS=1 sh "$source/fuzz/run.sh" "$work/build" demo > "$work/second" 2>&1; then
  echo "a run that found nothing failed on an earlier finding"; cat "$work/second"; exit 1
fi
grep -Eq '^demo +5 +0$' "$work/second" || { echo "wrong counts"; cat "$work/second"; exit 1; }
test -z "$(ls -A "$out/findings/demo")" || { echo "an old finding stands as new"; exit 1; }
test -f "$out/findings-before/demo/crash-0001" || { echo "the earlier finding was lost"; exit 1; }
