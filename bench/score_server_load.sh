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
#     ROUNDS=5 SERVER_CORES=0-6 CLIENT_CORES=7-14 bench/score_server_load.sh build
#
# The servers under test, ours and nginx alike, run on the same cores (SERVER_CORES, by default
# the first half of those this script may use) and wrk on the others (CLIENT_CORES, the rest),
# so that the client never takes a server's time. Each server runs a loop a core of its cores
# (SERVER_THREADS sets its --threads), and nginx as many workers. Fetches are measured ROUNDS
# times, by turns with nginx (server, nginx, server, nginx...), so that a change in what else
# the machine does falls on both alike; each round's ratio is printed, and their median.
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
rounds=${ROUNDS:-5}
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

# The cores: the first half of this script's own for the servers, the rest for wrk.
cores() {  # prints the list of cores the given list names, or this script's own, and its count
  python3 -c 'import os, sys
given = sys.argv[1]
if given:
    cores = set()
    for part in given.split(","):
        low, _, high = part.partition("-")
        cores.update(range(int(low), int(high or low) + 1))
else:
    cores = os.sched_getaffinity(0)
print(",".join(map(str, sorted(cores))), len(cores))' "${1:-}"
}
read -r own own_count < <(cores)
half=$(( own_count / 2 ))
server_cores=${SERVER_CORES:-$(echo "$own" | cut -d, -f1-"$(( half > 0 ? half : 1 ))")}
client_cores=${CLIENT_CORES:-$(echo "$own" | cut -d, -f"$(( half + 1 ))"-)}
read -r server_cores server_count < <(cores "$server_cores")
read -r client_cores _ < <(cores "$client_cores")
on_servers=(taskset -c "$server_cores")
on_clients=(taskset -c "$client_cores")
if [ "$own_count" -lt 2 ]; then on_servers=(); on_clients=(); fi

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
  "${on_servers[@]}" "$scored" --db "$1" --listen "127.0.0.1:$port" --rate 1000000 \
    --trust-proxy 127.0.0.1 \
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
    "${on_clients[@]}" wrk -t "$(( threads < each ? threads : each ))" -c "$each" \
      -d "${seconds}s" --latency \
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
if [ "${#on_servers[@]}" -gt 0 ]; then
  printf "servers on cores %s (%s of them), wrk on cores %s\n" "$server_cores" "$server_count" \
    "$client_cores"
else
  echo "servers and wrk on the one core there is"
fi
printf "event loops a server (--threads): %s\n" "${server_threads:-default, a loop a core}"
printf "fetches in %s rounds, by turns with nginx; load average %s\n\n" "$rounds" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-36s %9s %9s %9s\n" "" "req/s" "p50 ms" "p99 ms"

path=/highscorescript/highscore.asp

# Starts count servers on the database, with a table of ten to fetch, as a busy game's is;
# their ports go into the array named by the first argument.
start_store() {  # array name, database, count of servers
  local -n into=$1
  ports=()
  for _ in $(seq "$3"); do start_server "$2"; done
  into=("${ports[@]}")
  local script=http://127.0.0.1:${into[0]}$path
  for i in $(seq 10); do
    local score=$((i * 1000))
    curl -sf -X POST -d OK \
      "$script?game=Zintaro&init=SEED$i&score=$score&special=$(check $score)" >/dev/null
  done
  curl -sf -X POST -d OK "$script?game=Zintaro" > "$work/table-$1.txt"
}

# Submissions from the clients to every server of the store, and the check that every one
# acknowledged is in the database.
submit() {  # kind, database, ports...
  local kind=$1 database=$2
  shift 2
  local before after
  before=$(stored "$kind" "$database")
  read -r rps p50 p99 ok no err < <(drive "$submit_clients" "$work/submit.lua" "$path" "$@")
  after=$(stored "$kind" "$database")
  local lost=$(( ok - (after - before) ))
  [ "$lost" -lt 0 ] && lost=0
  row "submit, $kind, $# server(s)" "$rps" "$p50" "$p99" \
    "(acknowledged $ok, stored $((after - before)), lost $lost, refused $no, errors $err)"
}

start_store sqlite_ports "$work/scores.db" 1

pg_bin=""
for dir in /usr/lib/postgresql/*/bin; do [ -x "$dir/initdb" ] && pg_bin=$dir; done
postgres_ports=()
postgres=""
if [ -n "$pg_bin" ]; then
  cluster=$work/pg
  ZINTARO_PG_DURABLE=1 "$cluster_script" create "$cluster"
  postgres="postgresql:///postgres?host=$cluster&user=zintaro"
  start_store postgres_ports "$postgres" "$instances"
else
  echo "(PostgreSQL is not installed: its runs are left out)"
fi

# nginx serving the same bytes, on the servers' cores: with a worker for each of them, as a
# server runs a loop for each by default, and with one worker, as a server with
# SERVER_THREADS=1 is one event loop.
mkdir -p "$work/nginx/root"
cp "$work/table-sqlite_ports.txt" "$work/nginx/root/table.txt"
chmod -R a+rX "$work/nginx"
size=$(wc -c < "$work/nginx/root/table.txt")
start_nginx() {  # worker_processes; its port goes into nginx_port
  local dir=$work/nginx/$1
  mkdir -p "$dir"
  nginx_port=$(free_port)
  cat > "$dir/nginx.conf" <<CONF
worker_processes $1;
$( [ "$(id -u)" -eq 0 ] && echo "user nobody nogroup;" )
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 1000000;
  client_body_temp_path $dir/body;
  proxy_temp_path $dir/proxy;
  fastcgi_temp_path $dir/fastcgi;
  uwsgi_temp_path $dir/uwsgi;
  scgi_temp_path $dir/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/nginx/root;
    default_type text/plain;
  }
}
CONF
  "${on_servers[@]}" nginx -c "$dir/nginx.conf" -p "$dir" -g "daemon off;" &
  pids+=($!)
  for _ in $(seq 100); do
    curl -sf "http://127.0.0.1:$nginx_port/table.txt" >/dev/null 2>&1 && return
    sleep 0.05
  done
  echo "$0: nginx did not start; its log:" >&2
  tail "$dir/error.log" >&2
  exit 1
}
workers=${server_threads:-$server_count}
start_nginx "$workers"
nginx_all=$nginx_port
start_nginx 1
nginx_one=$nginx_port

# What the machine's cores spent, from the system's counts: "used stolen" as two counters that
# only grow; stolen is the time the host of a virtual machine gave to others.
cpu_counts() { awk '/^cpu / { print $2 + $3 + $4 + $7 + $8, $9 }' /proc/stat; }

sqlite_ratios=()
postgres_ratios=()
fetch_sqlite() {
  read -r rps p50 p99 ok no err < <(drive "$clients" "$work/fetch.lua" "$path" "${sqlite_ports[@]}")
  row "fetch, sqlite, 1 server(s)" "$rps" "$p50" "$p99" "(refused $no, errors $err)"
  sqlite_fetch=$rps
}
fetch_postgres() {
  [ -n "$postgres" ] || return 0
  read -r rps p50 p99 ok no err < <(drive "$clients" "$work/fetch.lua" "$path" \
    "${postgres_ports[@]}")
  row "fetch, postgresql, $instances server(s)" "$rps" "$p50" "$p99" "(refused $no, errors $err)"
  postgres_fetch=$rps
}

# nginx runs between the two stores' fetches, and the stores take turns to go first, so that a
# machine growing busier or quieter over a round weighs on ours and on nginx alike.
for round in $(seq "$rounds"); do
  echo "round $round (load average $(cut -d' ' -f1 /proc/loadavg))"
  read -r used_before stolen_before < <(cpu_counts)
  if (( round % 2 == 1 )); then fetch_sqlite; else fetch_postgres; fi
  read -r rps p50 p99 ok no err < <(drive "$clients" "$work/static.lua" /table.txt "$nginx_all")
  row "nginx, $workers worker(s), $size B file" "$rps" "$p50" "$p99"
  nginx_fetch=$rps
  if (( round % 2 == 1 )); then fetch_postgres; else fetch_sqlite; fi
  sqlite_ratios+=("$(( 100 * sqlite_fetch / nginx_fetch ))")
  line="of nginx: one server (SQLite) ${sqlite_ratios[-1]} %"
  if [ -n "$postgres" ]; then
    postgres_ratios+=("$(( 100 * postgres_fetch / nginx_fetch ))")
    line+=", $instances servers (PostgreSQL) ${postgres_ratios[-1]} %"
  fi
  read -r used_after stolen_after < <(cpu_counts)
  stolen=$(( stolen_after - stolen_before ))
  busy=$(( used_after - used_before + stolen + 1 ))
  echo "$line; stolen by the host: $(( 100 * stolen / busy )) % of all cores' busy time"
done

read -r rps p50 p99 ok no err < <(drive "$clients" "$work/static.lua" /table.txt "$nginx_one")
row "nginx, 1 worker(s), $size B file" "$rps" "$p50" "$p99"
one_worker=$rps

submit sqlite "$work/scores.db" "${sqlite_ports[@]}"
[ -n "$postgres" ] && submit postgresql "$postgres" "${postgres_ports[@]}"

median() { printf "%s\n" "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
printf "\nfetch against nginx with %s worker(s) on the same cores, by rounds: one server (SQLite)" \
  "$workers"
printf " %s %%," "${sqlite_ratios[@]}"
printf " median %s %%\n" "$(median "${sqlite_ratios[@]}")"
if [ -n "$postgres" ]; then
  printf "  %s servers (PostgreSQL)" "$instances"
  printf " %s %%," "${postgres_ratios[@]}"
  printf " median %s %%\n" "$(median "${postgres_ratios[@]}")"
fi
printf "one server's last fetch run against nginx with 1 worker: %s %%\n" \
  "$(( 100 * sqlite_fetch / one_worker ))"
