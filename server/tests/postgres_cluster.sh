#!/bin/sh
# A throwaway PostgreSQL cluster for the tests, on a Unix socket in its own folder and nothing
# else. As root it runs as nobody, since PostgreSQL refuses to run as root.
#   create DIR    make a cluster in DIR (a new folder) and start it
#   start DIR     start the cluster in DIR again
#   stop DIR      stop it; the data stays
#   destroy DIR   stop it and remove DIR
#   up FILE       create one in a new folder under /tmp and write the folder's name into FILE
#   down FILE     destroy the cluster FILE names, and FILE
# Without PostgreSQL installed, up says so and writes nothing, and the tests that need a
# cluster are skipped. ZINTARO_PG_DURABLE=1 keeps PostgreSQL's syncing to disk, for figures
# that mean something; the tests go without it.
set -eu

bin=""
for dir in /usr/lib/postgresql/*/bin; do
  [ -x "$dir/initdb" ] && bin=$dir
done

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

start() {
  # Only the socket in DIR listens, no TCP; a throwaway disk is not synced unless asked.
  sync="-c fsync=off -c full_page_writes=off"
  [ "${ZINTARO_PG_DURABLE:-0}" = 1 ] && sync=""
  (cd "$1" && as_owner "$bin/pg_ctl" -D "$1/data" -l "$1/log" -w -t 60 -o \
    "-k $1 -c listen_addresses= $sync -c max_connections=300" start >/dev/null)
}

stop() {
  [ -f "$1/data/postmaster.pid" ] || return 0
  (cd "$1" && as_owner "$bin/pg_ctl" -D "$1/data" -m fast -w -t 60 stop >/dev/null)
}

case "${1:-}" in
  create)
    [ -n "$bin" ] || { echo "PostgreSQL is not installed" >&2; exit 1; }
    mkdir -p "$2"
    [ "$(id -u)" -eq 0 ] && chown nobody "$2"
    (cd "$2" && as_owner "$bin/initdb" -D "$2/data" -A trust -U zintaro -E UTF8 --locale=C \
      --no-sync >/dev/null)
    start "$2"
    ;;
  start) start "$2" ;;
  stop) stop "$2" ;;
  destroy)
    stop "$2" || true
    rm -rf "$2"
    ;;
  up)
    rm -f "$2"
    if [ -z "$bin" ]; then
      echo "PostgreSQL is not installed: the tests against it are skipped"
      exit 0
    fi
    dir=$(mktemp -d /tmp/zintaro-pg-XXXXXX)
    chmod 755 "$dir"
    "$0" create "$dir"
    echo "$dir" > "$2"
    echo "PostgreSQL test cluster on $dir"
    ;;
  down)
    [ -f "$2" ] || exit 0
    "$0" destroy "$(cat "$2")"
    rm -f "$2"
    ;;
  *)
    echo "usage: $0 create|start|stop|destroy DIR | up|down FILE" >&2
    exit 2
    ;;
esac
