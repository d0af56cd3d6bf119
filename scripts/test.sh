#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite through ctest, the window
# tests included: on the display in DISPLAY, or else on a virtual X display (Xvfb) started for the run;
# then builds the web version and tests it (scripts/web.sh).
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
  xvfb_log=build/release/xvfb.log
  xvfb_number=$(mktemp)
  source scripts/xvfb.sh
  trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$xvfb_number"' EXIT
  if ! start_xvfb "$xvfb_number" "$xvfb_log"; then
    echo "test.sh: Xvfb did not start within 10 s; see $xvfb_log" >&2
    exit 1
  fi
  display_number=$XVFB_NUMBER
  export DISPLAY=":$display_number"
  # The tests' windows go to this display only.
  unset WAYLAND_DISPLAY
  echo "test.sh: window tests on a virtual display, DISPLAY=$DISPLAY"
fi
# The window tests move the display's pointer; SKERRY_WINDOW_TEST=0 leaves a desktop's pointer alone.
export SKERRY_WINDOW_TEST="${SKERRY_WINDOW_TEST:-1}"
ctest --preset release -j "$(nproc)"
# The same game built for the web: its reports against the native build's, and the page in a browser.
bash scripts/web.sh build
bash scripts/web.sh test
