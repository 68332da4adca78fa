#!/bin/bash
# Throughput of the score server against a plain web server, side by side on this machine:
# k servers on SQLite (one; a file has one writer) and on PostgreSQL, c clients of wrk for a
# fixed time each, fetches and then submissions, and nginx serving a static file of the size
# of a fetch's answer. Prints requests a second, p50 and p99 latency, the fetch ratio to nginx,
# and the submissions acknowledged but not in the database afterwards (always 0 unless one was
# lost).
#
#   bench/score_server_load.sh BUILD_DIR
#   SECONDS_EACH=10 CLIENTS=64 SUBMIT_CLIENTS=256 INSTANCES=2 THREADS=8 SERVER_THREADS=1 \
#     bench/score_server_load.sh build
#
# SERVER_THREADS is each server's --threads (its own default, one a core, when unset).
#
# Fetches run with 64 clients on 8 threads: with 32 on 4, nginx with a worker a core was no
# faster than with one, so the client was what was measured. Submissions run with more clients:
# each waits for a durable commit, so what one server keeps a second is the submissions in
# flight over a commit's time, and a busy disk's commit takes milliseconds.
set -euo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
seconds=${SECONDS_EACH:-10}
clients=${CLIENTS:-64}
submit_clients=${SUBMIT_CLIENTS:-256}
instances=${INSTANCES:-2}
threads=${THREADS:-8}
server_threads=${SERVER_THREADS:-}
scored=$build/zintaro-scored
cluster_script=$here/../server/tests/postgres_cluster.sh
settings=$build/generated/score_settings.h

for tool in wrk nginx; do
  command -v "$tool" >/dev/null ||
    { echo "$0: $tool is not installed (make bench-server installs it)" >&2; exit 1; }
done
ZINTARO_CHECK_MULTIPLIER=$(sed -n 's/.*kCheckMultiplier = \(-\?[0-9]*\);/\1/p' "$settings")
ZINTARO_CHECK_ADDEND=$(sed -n 's/.*kCheckAddend = \(-\?[0-9]*\);/\1/p' "$settings")
export ZINTARO_CHECK_MULTIPLIER ZINTARO_CHECK_ADDEND

work=$(mktemp -d /tmp/zintaro-load-XXXXXX)
chmod 755 "$work"
pids=()
cluster=""
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "$cluster" ] && ZINTARO_PG_DURABLE=1 "$cluster_script" destroy "$cluster" || true
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

for name in fetch submit static; do
  cat "$here/load/report.lua" "$here/load/$name.lua" > "$work/$name.lua"
done

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Starts one server on the database; its port goes into the array ports.
start_server() {
  local port
  port=$(free_port)
  "$scored" --db "$1" --listen "127.0.0.1:$port" --rate 1000000 --trust-proxy 127.0.0.1 \
    --max-per-address 16384 ${server_threads:+--threads "$server_threads"} 2>>"$work/scored.log" &
  pids+=($!)
  for _ in $(seq 100); do
    curl -sf "http://127.0.0.1:$port/healthz" >/dev/null 2>&1 && { ports+=("$port"); return; }
    sleep 0.05
  done
  echo "$0: a server did not start; its log:" >&2
  tail "$work/scored.log" >&2
  exit 1
}

# Runs wrk against every port at once, the clients shared out, and prints the summed figures.
drive() {
  local clients=$1 script=$2 path=$3
  shift 3
  local each=$(( (clients + $# - 1) / $# ))
  local outputs=()
  local runners=()
  for port in "$@"; do
    local out="$work/wrk-$port-$(basename "$script" .lua).out"
    wrk -t "$(( threads < each ? threads : each ))" -c "$each" -d "${seconds}s" --latency \
      -s "$script" "http://127.0.0.1:$port$path" >"$out" 2>&1 &
    runners+=($!)
    outputs+=("$out")
  done
  wait "${runners[@]}"
  # Requests a second and answers add up; the latencies shown are the worst of the runs.
  cat "${outputs[@]}" | awk '/^RESULT/ {
      for (i = 2; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
      rps += v["rps"]; ok += v["ok"]; no += v["refused"]; err += v["errors"]
      if (v["p50"] > p50) p50 = v["p50"]; if (v["p99"] > p99) p99 = v["p99"] }
    END { printf "%.0f %.3f %.3f %d %d %d\n", rps, p50, p99, ok, no, err }'
}

check() {  # the check value of a score: score times multiplier plus addend in signed 32 bits
  local value=$(( ($1 * ZINTARO_CHECK_MULTIPLIER + ZINTARO_CHECK_ADDEND) & 0xFFFFFFFF ))
  (( value >= 2147483648 )) && value=$(( value - 4294967296 ))
  echo "$value"
}

row() {  # label, then drive's six figures
  printf "%-36s %9.0f %9.3f %9.3f %s\n" "$1" "$2" "$3" "$4" "${5:-}"
}

stored() {  # how many submissions the database holds
  if [ "$1" = sqlite ]; then
    python3 -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM submissions").fetchone()[0])' "$2"
  else
    "$pg_bin/psql" -X -q -t -A -d "$2" -c "SELECT count(*) FROM submissions"
  fi
}

printf "%s clients for fetches, %s for submissions, %s s a run, wrk with up to %s threads a server\n" \
  "$clients" "$submit_clients" "$seconds" "$threads"
printf "event loops a server (--threads): %s; load average %s\n\n" "${server_threads:-default}" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-36s %9s %9s %9s\n" "" "req/s" "p50 ms" "p99 ms"

run_store() {  # kind, database, count of servers
  local kind=$1 database=$2 count=$3
  ports=()
  for _ in $(seq "$count"); do start_server "$database"; done
  local path=/highscorescript/highscore.asp
  local script=http://127.0.0.1:${ports[0]}$path
  # A table of ten to fetch, as a busy game's is.
  for i in $(seq 10); do
    local score=$((i * 1000))
    curl -sf -X POST -d OK \
      "$script?game=Zintaro&init=SEED$i&score=$score&special=$(check $score)" >/dev/null
  done
  curl -sf -X POST -d OK "$script?game=Zintaro" > "$work/table.txt"
  read -r rps p50 p99 ok no err < <(drive "$clients" "$work/fetch.lua" "$path" "${ports[@]}")
  row "fetch, $kind, $count server(s)" "$rps" "$p50" "$p99" "(refused $no, errors $err)"
  fetch_rps=$rps
  local before after
  before=$(stored "$kind" "$database")
  read -r rps p50 p99 ok no err < <(drive "$submit_clients" "$work/submit.lua" "$path" \
    "${ports[@]}")
  after=$(stored "$kind" "$database")
  local lost=$(( ok - (after - before) ))
  [ "$lost" -lt 0 ] && lost=0
  row "submit, $kind, $count server(s)" "$rps" "$p50" "$p99" \
    "(acknowledged $ok, stored $((after - before)), lost $lost, refused $no, errors $err)"
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait "${pids[@]}" 2>/dev/null || true
  pids=()
}

run_store sqlite "$work/scores.db" 1
sqlite_fetch=$fetch_rps

pg_bin=""
for dir in /usr/lib/postgresql/*/bin; do [ -x "$dir/initdb" ] && pg_bin=$dir; done
if [ -n "$pg_bin" ]; then
  cluster=$work/pg
  ZINTARO_PG_DURABLE=1 "$cluster_script" create "$cluster"
  run_store postgresql "postgresql:///postgres?host=$cluster&user=zintaro" "$instances"
  postgres_fetch=$fetch_rps
else
  echo "(PostgreSQL is not installed: its runs are left out)"
fi

# nginx serving the same bytes: with one worker process, as a server with one event loop is
# (SERVER_THREADS=1), and with a worker for each core, as it is set up by default and as a
# server's loops are by default.
mkdir -p "$work/nginx/root"
cp "$work/table.txt" "$work/nginx/root/table.txt"
chmod -R a+rX "$work/nginx"
run_nginx() {  # worker_processes
  local port
  port=$(free_port)
  cat > "$work/nginx/nginx.conf" <<CONF
worker_processes $1;
$( [ "$(id -u)" -eq 0 ] && echo "user nobody nogroup;" )
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$port;
    root $work/nginx/root;
    default_type text/plain;
  }
}
CONF
  nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" -g "daemon off;" &
  local nginx=$!
  for _ in $(seq 100); do
    curl -sf "http://127.0.0.1:$port/table.txt" >/dev/null 2>&1 && break
    sleep 0.05
  done
  read -r rps p50 p99 ok no err < <(drive "$clients" "$work/static.lua" /table.txt "$port")
  kill "$nginx"
  wait "$nginx" 2>/dev/null || true
  row "nginx, $1 worker(s), $(wc -c < "$work/table.txt") B file" "$rps" "$p50" "$p99"
}
run_nginx 1
nginx_one=$rps
run_nginx auto
awk -v ours="$sqlite_fetch" -v one="$nginx_one" -v all="$rps" -v many="${postgres_fetch:-0}" \
  -v k="$instances" 'BEGIN {
  printf "\nfetch against nginx: one server (SQLite) %.0f %% of one worker, %.0f %% of auto", \
    100 * ours / one, 100 * ours / all
  if (many > 0) printf "; %d servers (PostgreSQL) %.0f %% of auto", k, 100 * many / all
  printf "\n" }'
