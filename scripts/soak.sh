#!/usr/bin/env bash
# A long headless run: the bot plays game after game (Continue and Retry start the next) for SECONDS of
# application time (default 86400, a day of play, the most a run may ask for: about 2.6 million
# frames), while this prints the program's resident memory every INTERVAL seconds of wall time
# (default 2). Memory that keeps growing is a leak: a day of play stays near 30 MiB from the first sample
# to the last (bench/README.md has the figures).
#   bash scripts/soak.sh [SECONDS] [INTERVAL] [BUILD_DIR]      (BUILD_DIR default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-86400}
interval=${2:-2}
build=${3:-build/release}
if [ ! -x "$build/skerry" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "${JOBS:-6}"
fi
out=$(mktemp)
trap 'rm -f "$out"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true' EXIT
ALSOFT_DRIVERS=null "$build/skerry" --headless --autoplay --seconds "$seconds" --seed 1 --out "$out" &
pid=$!
start=$(date +%s)
printf '%8s %10s\n' "wall s" "RSS MiB"
peak=0
first=""
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  if [ -n "$rss" ]; then
    [ -z "$first" ] && first=$rss
    [ "$rss" -gt "$peak" ] && peak=$rss
    awk -v t="$(($(date +%s) - start))" -v kb="$rss" 'BEGIN { printf "%8d %10.1f\n", t, kb / 1024 }'
  fi
  sleep "$interval"
done
status=0
wait "$pid" || status=$?
pid=""
frames=$(grep -o '"frames": *[0-9]*' "$out" | head -n 1 | grep -o '[0-9]*$' || true)
echo "soak.sh: exit status $status, ${frames:-?} frames, first RSS $((${first:-0} / 1024)) MiB, peak $((peak / 1024)) MiB"
exit "$status"
