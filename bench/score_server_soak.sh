#!/bin/sh
# make bench-server: starts zintaro-scored with its default limits on a free loopback port,
# runs the soak client against it and prints the client's figures beside the goals.
set -eu
build=${1:-build}
seconds=${SOAK_SECONDS:-20}
# In the build folder rather than /tmp, which other programs on the machine may sweep.
work="$build/soak"
rm -rf "$work"
mkdir -p "$work"
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

"$build/zintaro-scored" --db "$work/scores.db" --listen 127.0.0.1:0 2>"$work/log" &
server=$!
port=""
for _ in $(seq 50); do
  port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the server did not start:" >&2; cat "$work/log" >&2; exit 1; }

echo "goals: a valid fetch within 50 ms at p99 with 10000 idle and 1000 slow connections held;"
echo "       the server's resident memory under 64 MiB (65536 KiB) whatever clients send"
"$build/bench/zintaro_soak" --port "$port" --pid "$server" --seconds "$seconds"
kill -TERM "$server"
wait "$server"
echo "server stopped with status $? after $(wc -l <"$work/log") log lines"
