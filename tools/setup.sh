#!/bin/sh
# Makes sure the Debian packages the build needs are installed: installs them as root, else says how.
set -eu

packages="g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
libsdl2-dev libpng-dev libcurl4-openssl-dev libsqlite3-dev libboost-dev libcpp-httplib-dev
clang libclang-rt-14-dev"

missing=""
for p in $packages; do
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
