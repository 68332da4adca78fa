#!/bin/sh
# Runs the browser tests: puppeteer-core (the version the lock file names, no browser of its own)
# goes into the web build folder, then node's test runner drives Debian's Chromium. With "bench"
# after the folders, the web build's figures are measured instead.
#
#   tests/web/run.sh WEB_BUILD NATIVE_BUILD [bench]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
web=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
modules="$web/web-test"

mkdir -p "$modules"
if ! cmp -s "$here/package-lock.json" "$modules/package-lock.json" ||
   [ ! -d "$modules/node_modules/puppeteer-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$modules/"
  (cd "$modules" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

export ZINTARO_WEB_BUILD="$web" ZINTARO_NATIVE_BUILD="$native" NODE_PATH="$modules/node_modules"
if [ "${3:-}" = bench ]; then
  exec node "$here/bench.js"
fi
exec node --test "$here"/*.test.js
