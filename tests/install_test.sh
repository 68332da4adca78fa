#!/bin/sh
# The installed game, run as a player would: installed into a fresh prefix, it keeps its files
# in $XDG_DATA_HOME/zintaro and writes nothing into the prefix; it does the same when the
# prefix is read-only, and so does a copy of the build layout in a folder it may not write.
# When even the data folder cannot be written it says so once and plays on.
#
#   install_test.sh BUILD_FOLDER
#
# Root ignores permission bits, so the folders are made read-only by a read-only bind mount in
# a mount namespace of the test's own; where that is not to be had (root without the right to
# mount), the read-only runs are skipped and the exit code is 77.
set -eu

# Root runs the whole test in a mount namespace of its own, where its mounts end with it.
if [ "$(id -u)" -eq 0 ] && [ -z "${ZINTARO_OWN_MOUNTS:-}" ]; then
  if unshare -m true 2>/dev/null; then exec env ZINTARO_OWN_MOUNTS=1 unshare -m sh "$0" "$@"; fi
fi

build=$1
work=$(mktemp -d)
prefix=$work/prefix
cleanup() {
  if [ "$(id -u)" -eq 0 ]; then
    umount "$prefix" "$work/layout" 2>/dev/null || true
  else
    chmod -R u+w "$work" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "install_test: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
[ -x "$prefix/bin/zintaro" ] || fail "no bin/zintaro in the prefix"
[ -f "$prefix/share/zintaro/Game_Sprite/font.spr" ] || fail "no resources in share/zintaro"

# From the intro to the options: the starting difficulty goes up, the table is reset (which
# writes it at once) and DONE writes the settings; then a new game, saved from its pause menu.
cat >"$work/play.script" <<'SCRIPT'
wait 5
key Action
wait 30
key Down
key Action
wait 30
key Down
key Right Menu
key Down
key Right Menu
key Left Menu
wait 30
key Action
wait 12
key Back
key Action
wait 12
SCRIPT

listing() { (cd "$1" && find . -exec stat -c '%n %s %Y' {} + | sort); }

# Runs the program $1 with a data folder of its own, $2, in the test's folder, and checks the
# three files there and the saved game whole (more than the one-byte "none" marker).
play() {
  (cd "$work" && XDG_DATA_HOME=$2 HOME=$work/nohome "$1" --headless --script play.script) ||
    fail "$1 failed with data folder $2"
  for file in settings.dat highscores.dat save.dat; do
    [ -s "$2/zintaro/$file" ] || fail "$file is not in $2/zintaro"
  done
  [ "$(stat -c %s "$2/zintaro/save.dat")" -gt 2 ] || fail "the game was not saved into $2/zintaro"
}

before=$(listing "$prefix")
play "$prefix/bin/zintaro" "$work/data-1"
[ "$(listing "$prefix")" = "$before" ] || fail "the installed game wrote into its prefix"

# A data folder that cannot be made: one line on standard error, and the game plays on.
(cd "$work" && XDG_DATA_HOME=/proc/self/zintaro-none "$prefix/bin/zintaro" --headless \
  --script play.script 2>"$work/errors") || fail "the game stopped without a data folder"
[ "$(grep -c 'cannot keep settings, highscores or saved games in /proc/self/zintaro-none' \
  "$work/errors")" -eq 1 ] || fail "no one line about the missing data folder: $(cat "$work/errors")"
[ "$(listing "$prefix")" = "$before" ] || fail "the game without a data folder wrote into its prefix"

# A copy of the build layout, the program beside its resources, to be made read-only as well.
layout=$work/layout
mkdir "$layout"
cp "$prefix/bin/zintaro" "$layout/"
cp -R "$prefix/share/zintaro/." "$layout/"

# Root's writes pass any permission bits, but not a read-only mount.
make_read_only() {
  if [ "$(id -u)" -ne 0 ]; then
    chmod -R a-w "$1"
  elif [ -z "${ZINTARO_OWN_MOUNTS:-}" ] ||
    ! { mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1"; } 2>/dev/null; then
    echo "install_test: no read-only bind mount to be had here; the read-only runs are skipped"
    exit 77
  fi
}

make_read_only "$prefix"
make_read_only "$layout"
touch "$prefix/probe" 2>/dev/null && fail "the prefix is still writable"
touch "$layout/probe" 2>/dev/null && fail "the copy of the build layout is still writable"
play "$prefix/bin/zintaro" "$work/data-2"
[ "$(listing "$prefix")" = "$before" ] || fail "the game wrote into its read-only prefix"
play "$layout/zintaro" "$work/data-3"
[ ! -e "$layout/settings.dat" ] || fail "the game wrote beside itself in a read-only folder"
echo "install_test: passed"
