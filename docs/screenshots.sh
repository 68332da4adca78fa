#!/bin/sh
# Takes the README's screenshots (docs/intro.png, main_menu.png, game.png, highscores.png) with the
# game's headless mode, in a game folder of its own so that no saved file gets in the way.
# Run after a build: docs/screenshots.sh [BUILD_DIR]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp -r "$build/Game_Sprite" "$build/Game_Animation" "$build/Game_Sound" "$home/"
cd "$top"
"$build/zintaro" --headless --home "$home" --seed 5 --script docs/screenshots.script
