#!/usr/bin/env bash
# Start-up time, resident memory and the cost of one screenshot, measured on the real program.
#
#   bash bench/startup.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR defaults to build/release (it needs skerry and skerry_probe; SKERRY_PROGRAM names another
# build of the game to measure with the same probe). Each round, interleaved:
#   first frame   seconds from starting the program in a window (on an Xvfb of its own, once per
#                 renderer: software, OpenGL, and the default path with no driver named) until its
#                 window shows a picture
#   headless      peak resident memory of `--headless --seconds 20 --seed 3`, without and with one
#                 `--screenshot` at 3.4 s
#   screenshot    a run with ten more screenshots (3.5 s to 4.4 s) minus the run with one, over ten, in
#                 milliseconds: drawing and writing a frame once the atlases are decoded
# Prints the median over the rounds.
set -euo pipefail

BUILD=${1:-build/release}
ROUNDS=${2:-5}
PROGRAM=${SKERRY_PROGRAM:-$BUILD/skerry}
PROBE=$BUILD/skerry_probe
for f in "$PROGRAM" "$PROBE"; do
  [ -x "$f" ] || { echo "startup.sh: $f is missing (build first)" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "startup.sh: needs Xvfb" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/../scripts/xvfb.sh"
start_xvfb "$work/display" || { echo "startup.sh: Xvfb did not start within 10 s" >&2; exit 2; }
DISPLAY_NUMBER=$XVFB_NUMBER
export ALSOFT_DRIVERS=null

# field NAME < probe output
field() { awk -v k="$1" '$1 == k { print $2 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for _ in $(seq "$ROUNDS"); do
  for renderer in software opengl default; do
    # default: no driver named, so the window takes the path a machine's player gets (it looks at
    # OpenGL first, and on a rasteriser that runs on the processor takes SDL's own renderer).
    if [ "$renderer" = default ]; then driver=(env -u SDL_RENDER_DRIVER); else driver=(env SDL_RENDER_DRIVER="$renderer"); fi
    DISPLAY=":$DISPLAY_NUMBER" "${driver[@]}" "$PROBE" --window "$PROGRAM" --seconds 1.5 \
      >"$work/out" 2>/dev/null || true
    field first_frame_s <"$work/out" >>"$work/first-$renderer"
    field max_rss_kb <"$work/out" >>"$work/window-rss-$renderer"
  done
  env -u DISPLAY "$PROBE" "$PROGRAM" --headless --seconds 20 --seed 3 >"$work/out"
  field max_rss_kb <"$work/out" >>"$work/rss"
  field wall_s <"$work/out" >>"$work/wall"
  env -u DISPLAY "$PROBE" "$PROGRAM" --headless --seconds 20 --seed 3 --screenshot "3.4:$work/shot.png" >"$work/out"
  field max_rss_kb <"$work/out" >>"$work/rss-shot"
  field wall_s <"$work/out" >>"$work/wall-shot"
  more=()
  for i in $(seq 10); do more+=(--screenshot "$(awk "BEGIN { print 3.4 + $i / 10 }"):$work/more-$i.png"); done
  env -u DISPLAY "$PROBE" "$PROGRAM" --headless --seconds 20 --seed 3 --screenshot "3.4:$work/shot.png" "${more[@]}" \
    >"$work/out"
  field wall_s <"$work/out" >>"$work/wall-shots"
done

mb() { awk '{ printf "%.1f MB\n", $1 / 1024 }'; }
echo "first frame, software renderer   $(median <"$work/first-software") s"
echo "first frame, OpenGL              $(median <"$work/first-opengl") s"
echo "window peak memory, software     $(median <"$work/window-rss-software" | mb)"
echo "window peak memory, OpenGL       $(median <"$work/window-rss-opengl" | mb)"
echo "first frame, default renderer    $(median <"$work/first-default") s"
echo "window peak memory, default      $(median <"$work/window-rss-default" | mb)"
echo "headless peak memory             $(median <"$work/rss" | mb)"
echo "headless with one screenshot     $(median <"$work/rss-shot" | mb)"
paste "$work/wall-shots" "$work/wall-shot" | awk '{ print 100 * ($1 - $2) }' >"$work/shot-ms"
echo "one screenshot                   $(median <"$work/shot-ms") ms"
echo "headless run of 20 s             $(median <"$work/wall") s"
