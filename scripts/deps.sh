#!/usr/bin/env bash
# Installs the Debian packages Skerry needs to build, run and test, and any named on its command line
# (a tool script's own, such as sox; `web`: the web build's instead); installs nothing already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libfontconfig-dev
  libcairo2-dev librecast-dev libopenal-dev libsndfile1-dev
  nlohmann-json3-dev libstb-dev libpng-dev zlib1g-dev libdeflate-dev
  libgtest-dev libbenchmark-dev libtweeny-dev
  fonts-dejavu-core
  xvfb xdotool
  clang-format
)
# `deps.sh web`: what scripts/web.sh needs instead: emscripten, Debian's source packages and a tool to
# unpack them, a converter to Vorbis, and a browser to test the page in (Node.js and npm where the
# machine has none of its own).
if [ "${1:-}" = "web" ]; then
  shift
  PACKAGES=(emscripten dpkg-dev sndfile-programs chromium fonts-dejavu-core)
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then PACKAGES+=(nodejs npm); fi
fi
PACKAGES+=("$@")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q "${missing[@]}"
