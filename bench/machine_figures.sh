#!/bin/sh
# What the program costs the machine, measured on the program itself, for the build's zintaro and
# for any other zintaro named after it (an older build, say), side by side in one run:
#   - a headless scripted whole game: frames a second and peak resident memory;
#   - an idle game on the headless machine: instructions a frame (callgrind);
#   - the desktop window under a virtual display (Xvfb): peak resident memory, threads, and the
#     share of a core used over 30 s on the main menu and 30 s in an idle game.
#
# Usage: bench/machine_figures.sh BUILD [OTHER_ZINTARO...]
# The whole game's script comes from the benchmark binary's player (BUILD/bench/zintaro_bench).
set -eu

build=$(cd "${1:?usage: bench/machine_figures.sh BUILD [OTHER_ZINTARO...]}" && pwd)
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for content in Game_Sprite Game_Sound Game_Animation; do ln -s "$build/$content" "$work/$content"; done

ZINTARO_WHOLE_GAME_SCRIPT="$work/whole_game.script" "$build/bench/zintaro_bench" \
  --benchmark_filter=WholeGame >/dev/null 2>&1
frames=$(awk '$1 == "wait" { n += $2 } END { print n }' "$work/whole_game.script")

# Into a game: the intro skipped, "NEW GAME" taken, the board left alone.
printf 'wait 20\nkey Action\nwait 30\nkey Action\nwait 60\n' > "$work/game.script"
{ cat "$work/game.script"; echo "wait 2000"; } > "$work/idle.script"

headless() {  # program script -> seconds and peak kB of one run
  rm -f "$work/save.dat" "$work/highscores.dat" "$work/settings.dat"
  # The clock in nanoseconds: time's own hundredths are a percent or two of a whole game's run.
  start=$(date +%s%N)
  peak=$(/usr/bin/time -f '%M' "$1" --headless --home "$work" --seed 4242 --script "$2" \
    2>&1 >/dev/null | tail -1)
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" -v p="$peak" 'BEGIN { printf "%.4f %s\n", (e - s) / 1e9, p }'
}

instructions() {  # program script -> instructions of the run
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$1" --headless \
    --home "$work" --seed 4242 --script "$2" 2>&1 | awk '/refs:/ { gsub(",", "", $NF); print $NF }'
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

desktop() {  # program display -> "menu% game% peak_kB threads"
  Xvfb ":$2" -screen 0 1024x768x24 >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  DISPLAY=":$2" SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work" XDG_DATA_HOME="$work" \
    "$1" --home "$work" --scale 2 >/dev/null 2>&1 &
  game=$!
  sleep 1
  DISPLAY=":$2" xdotool key Return
  sleep 4
  start=$(cpu_ticks $game)
  sleep 30
  menu=$(( $(cpu_ticks $game) - start ))
  DISPLAY=":$2" xdotool key Return
  sleep 4
  start=$(cpu_ticks $game)
  sleep 30
  ingame=$(( $(cpu_ticks $game) - start ))
  peak=$(awk '/VmHWM/ { print $2 }' "/proc/$game/status")
  threads=$(awk '/Threads/ { print $2 }' "/proc/$game/status")
  kill $game
  wait $game 2>/dev/null || true
  kill $xvfb
  wait $xvfb 2>/dev/null || true
  # Clock ticks of 10 ms over 30 s: ticks / 30 is the percentage of a core.
  awk -v m="$menu" -v g="$ingame" -v p="$peak" -v t="$threads" \
    'BEGIN { printf "%.2f %.2f %s %s\n", m / 30, g / 30, p, t }'
}

printf '%-44s %9s %9s %11s %9s %9s %9s %8s\n' program "frames/s" "MB" "instr/idle" \
  "menu %" "game %" "window MB" threads
display=90
for program in "$build/zintaro" "$@"; do
  # The fastest of three runs: a shared machine only ever slows one down.
  best=999999
  peak=0
  for run in 1 2 3; do
    set -- $(headless "$program" "$work/whole_game.script")
    best=$(awk -v a="$1" -v b="$best" 'BEGIN { print (a < b ? a : b) }')
    peak=$2
  done
  fps=$(awk -v f="$frames" -v s="$best" 'BEGIN { printf "%d", f / s }')
  base=$(instructions "$program" "$work/game.script")
  idle=$(instructions "$program" "$work/idle.script")
  perframe=$(( (idle - base) / 2000 ))
  set -- $(desktop "$program" $display)
  display=$((display + 1))
  awk -v n="$program" -v f="$fps" -v p="$peak" -v i="$perframe" -v m="$1" -v g="$2" \
    -v w="$3" -v t="$4" 'BEGIN { printf "%-44s %9s %9.1f %11s %9s %9s %9.1f %8s\n",
      n, f, p / 1024, i, m, g, w / 1024, t }'
done
