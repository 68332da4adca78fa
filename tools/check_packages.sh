#!/bin/sh
# Runs the checks a distribution makes over the Debian packages in the folder given (made by
# `make package`) and over what they install: lintian, the desktop entry, the metainfo, the
# system service and the manual pages. Any error fails; so does any complaint of systemd or man.
set -eu

folder=${1:?usage: tools/check_packages.sh BUILD_FOLDER}
set -- "$folder"/*.deb
[ -f "$1" ] || { echo "check_packages: no .deb in $folder" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failed=0
fail() { echo "check_packages: $*" >&2; failed=1; }

echo "-- lintian"
lintian --fail-on error "$@" || fail "lintian reports errors"

for deb in "$@"; do dpkg-deb -x "$deb" "$root"; done

echo "-- desktop-file-validate"
for entry in "$root"/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $(basename "$entry")"
done

echo "-- appstreamcli validate --no-net"
for info in "$root"/usr/share/metainfo/*.xml; do
  appstreamcli validate --no-net "$info" || fail "appstreamcli rejects $(basename "$info")"
done

# The service is verified inside the unpacked tree, so its program is the packaged one; the
# system's own units are copied beside it for the targets it depends on.
echo "-- systemd-analyze verify"
mkdir -p "$root/usr/lib/systemd/system"
cp -an /usr/lib/systemd/system/. "$root/usr/lib/systemd/system/"
for unit in "$root"/usr/lib/systemd/system/zintaro*.service; do
  name=$(basename "$unit")
  report=$(systemd-analyze verify --man=no --root="$root" "$unit" 2>&1) ||
    fail "systemd-analyze rejects $name"
  [ -z "$report" ] || { echo "$report" >&2; fail "systemd-analyze complains about $name"; }
done

echo "-- man -l"
for page in "$root"/usr/share/man/man*/*; do
  name=$(basename "$page")
  report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
    fail "man cannot render $name"
  [ -z "$report" ] || { echo "$report" >&2; fail "man complains about $name"; }
done

[ "$failed" -eq 0 ] && echo "-- every check passed"
exit "$failed"
