#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite through ctest, the window
# tests included: on the display in DISPLAY, or else on a virtual X display (Xvfb) started for the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# A change that does not follow the checked-in .clang-format fails here; `bash scripts/format.sh` fixes it.
if ! bash scripts/format.sh --check; then
  echo "test.sh: the sources above are not formatted; run: bash scripts/format.sh" >&2
  exit 1
fi
cmake --preset release >/dev/null
cmake --build --preset release

if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display number itself and writes it to descriptor 3 once it takes connections.
  xvfb_log=build/release/xvfb.log
  xvfb_number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$xvfb_number" >"$xvfb_log" 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$xvfb_number"' EXIT
  for _ in $(seq 100); do
    [ "$(wc -l <"$xvfb_number")" -ge 1 ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  display_number=$(head -n 1 "$xvfb_number")
  if [ -z "$display_number" ]; then
    echo "test.sh: Xvfb did not start within 10 s; see $xvfb_log" >&2
    exit 1
  fi
  export DISPLAY=":$display_number"
  # The tests' windows go to this display only.
  unset WAYLAND_DISPLAY
  echo "test.sh: window tests on a virtual display, DISPLAY=$DISPLAY"
fi
# The window tests move the display's pointer; SKERRY_WINDOW_TEST=0 leaves a desktop's pointer alone.
export SKERRY_WINDOW_TEST="${SKERRY_WINDOW_TEST:-1}"
ctest --preset release -j "$(nproc)"
