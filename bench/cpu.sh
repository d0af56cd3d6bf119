#!/usr/bin/env bash
# CPU the windowed game costs, idle and in a fight, on SDL's software renderer and on OpenGL.
#
#   bash bench/cpu.sh [PROGRAM] [ROUNDS]
#
# PROGRAM defaults to build/release/skerry. Each round runs the real program in a window on an Xvfb
# of its own (software GL under Xvfb), once per renderer and scene, and reads the process's and the X
# server's CPU ticks from /proc/PID/stat over a stretch of the run:
#   idle   the first map after the ship has docked, tutorial done, nobody touching it (4 s to 14 s)
#   fight  the bot playing seed 3, during its second fight (19 s to 23.5 s)
# Prints the median over the rounds, in per cent of one core. Set CPU_CORE=N to pin the game to core N
# (taskset), and FULLSCREEN=1 to play fullscreen on a portrait 1080 × 1920 display instead of in the
# 540 × 960 window. RENDERERS="opengl" (or "software") measures only those.
set -euo pipefail

PROGRAM=${1:-build/release/skerry}
ROUNDS=${2:-3}
[ -x "$PROGRAM" ] || { echo "cpu.sh: $PROGRAM is not a program (build first)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "cpu.sh: needs Xvfb" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../scripts/xvfb.sh"
screen=1280x1024x24
mode=--window
if [ "${FULLSCREEN:-0}" = 1 ]; then
  screen=1080x1920x24
  mode=--fullscreen
fi
pin=()
[ -n "${CPU_CORE:-}" ] && pin=(taskset -c "$CPU_CORE")
start_xvfb "$work/display" /dev/null "$screen" || { echo "cpu.sh: Xvfb did not start within 10 s" >&2; exit 2; }
DISPLAY_NUMBER=$XVFB_NUMBER
export DISPLAY=":$DISPLAY_NUMBER"
export ALSOFT_DRIVERS=null
hz=$(getconf CLK_TCK)

# utime + stime of PID in clock ticks (threads included).
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure RENDERER FROM TO ARGS...: per cent of one core for the game and for the X server.
measure() {
  local renderer=$1 from=$2 to=$3
  shift 3
  echo '[{"Key": "TUTORIAL_DONE", "Value": 1}]' >"$work/settings.json"
  SDL_RENDER_DRIVER=$renderer "${pin[@]}" "$PROGRAM" --settings "$work/settings.json" \
    --seconds "$(awk "BEGIN { print $to + 2 }")" "$mode" "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$from"
  local g0 x0 t0 g1 x1 t1
  g0=$(ticks "$pid"); x0=$(ticks "$xvfb_pid"); t0=$(date +%s.%N)
  sleep "$(awk "BEGIN { print $to - $from }")"
  g1=$(ticks "$pid"); x1=$(ticks "$xvfb_pid"); t1=$(date +%s.%N)
  wait "$pid" || true
  awk -v g="$((g1 - g0))" -v x="$((x1 - x0))" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    'BEGIN { s = t1 - t0; printf "%.1f %.1f\n", 100 * g / hz / s, 100 * x / hz / s }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf "%-10s %-6s %10s %10s\n" renderer scene "game %" "Xvfb %"
for renderer in ${RENDERERS:-software opengl}; do
  for scene in idle fight; do
    : >"$work/game" && : >"$work/x"
    for _ in $(seq "$ROUNDS"); do
      if [ "$scene" = idle ]; then
        read -r g x < <(measure "$renderer" 4 14)
      else
        read -r g x < <(measure "$renderer" 19 23.5 --autoplay --seed 3)
      fi
      echo "$g" >>"$work/game"
      echo "$x" >>"$work/x"
    done
    printf "%-10s %-6s %10s %10s\n" "$renderer" "$scene" "$(median <"$work/game")" "$(median <"$work/x")"
  done
done
