#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target skerry
exec build/release/skerry "$@"
