#!/bin/sh
# Makes sure the Debian packages a build needs are installed: installs them as root, else says how.
#
#   tools/setup.sh GROUP...
#
# Every make target names the groups it needs; each group lists the packages of one kind of build.
set -eu

# What playing needs: the compiler, the build tools and the game's libraries.
play="
g++ cmake ninja-build pkg-config
libsdl2-dev libpng-dev libcurl4-openssl-dev
"

# The score server; Boost.Asio is its event loop, cpp-httplib the client of its tests, libpq
# its line to PostgreSQL.
server="
libsqlite3-dev libpq-dev libboost-dev libcpp-httplib-dev
"

# The test suite and the benchmarks; the server's tests run their own PostgreSQL clusters.
test="
libgtest-dev libgmock-dev libbenchmark-dev postgresql
"

# The server's throughput bench: wrk drives it, and nginx serves the static file it is held
# against.
bench_server="
wrk nginx-light
"

# libFuzzer comes with clang.
fuzz="
clang libclang-rt-14-dev
"

bench="
valgrind xvfb xdotool time
"

# The game built for the browser, and the browser its tests drive (npm is added below when the
# machine's Node.js came without it).
web="
emscripten chromium nodejs
"

# The Debian packages of the game and the server.
package="
dpkg-dev file
"

# The checkers a distribution runs over the packages and the files they install.
package_checks="
lintian desktop-file-utils appstream systemd man-db
"

[ $# -gt 0 ] || { echo "usage: tools/setup.sh GROUP..." >&2; exit 2; }
packages=""
for group in "$@"; do
  name=$(echo "$group" | tr - _)
  case "$name" in
    play | server | test | bench | bench_server | fuzz | web | package | package_checks) ;;
    *) echo "setup.sh: no package group $group" >&2; exit 2 ;;
  esac
  eval "packages=\"\$packages \$$name\""
done

case " $* " in
  *" web "*) command -v npm >/dev/null 2>&1 || packages="$packages npm" ;;
esac

missing=""
for p in $packages; do
  case " $missing " in *" $p "*) continue ;; esac
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $p" ;;
  esac
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing
else
  echo "Zintaro needs these Debian packages:$missing" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get install -y$missing" >&2
  exit 1
fi
