#!/usr/bin/env bash
# Runs the test suite and a batch of whole bot games under AddressSanitizer and UBSan (the asan preset:
# gcc, with float-cast-overflow added to UBSan's checks). Any sanitizer report fails it.
#   bash scripts/sanitize.sh [GAMES]      (default 20 games from seed 1; JOBS=N for build and tests)
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:-20}
jobs=${JOBS:-6}
bash scripts/deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
# SDL unloads the GL libraries when a window closes, and what Mesa's globals still held then looks
# leaked to LeakSanitizer (without a name: the library is gone). Loaded before the program, they stay
# until the end; ahead of the sanitizer's runtime, which then must not insist on coming first.
preload=""
lib=/usr/lib/$(gcc -print-multiarch)
for l in libglapi.so.0 libEGL_mesa.so.0 libGLX_mesa.so.0 dri/swrast_dri.so; do
  [ -e "$lib/$l" ] && preload="$preload $lib/$l"
done
export LD_PRELOAD="${preload# }${LD_PRELOAD:+ $LD_PRELOAD}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:verify_asan_link_order=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export ALSOFT_DRIVERS=null
ctest --preset asan -j "$jobs"

# Each game of a batch runs LeakSanitizer's check itself before its _exit and reports a leak as the
# game's error ("game with seed N: LeakSanitizer found leaks"), so the grep below catches leaks too.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
for map in Map/Map_Start Map/Map; do
  echo "sanitize.sh: $games bot games of $map"
  build/asan/skerry --headless --autoplay --games "$games" --seed 1 --map "$map" --jobs "$jobs" 2>"$log" ||
    status=$?
  cat "$log" >&2
  if [ "$status" -ne 0 ] || grep -qE 'runtime error|AddressSanitizer|LeakSanitizer|game with seed' "$log"; then
    echo "sanitize.sh: the games of $map did not all run clean (exit status $status)" >&2
    exit 1
  fi
done
echo "sanitize.sh: no sanitizer report in the suite or in $((games * 2)) games"
