#!/usr/bin/env bash
# Fails when a constant of ours is named k_lowerCamel: constants are k_UpperCamelCase, but for the
# names the game's design documents give, which are kept as given (listed below).
# Usage: bash scripts/check-names.sh [SOURCE_ROOT]   (default: the repository this script is in)
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
given='k_explosionDuration|k_explosionScale|k_loadingDuration|k_mapOffsetZ|k_mapSizeX|k_mapSizeY|k_padding|k_tabletOrtho|k_tabletY|k_tileSize'
found=$(cd "$root" && grep -rnoE --include='*.h' --include='*.cpp' '\bk_[a-z][A-Za-z0-9_]*' src tests bench tools 2>/dev/null |
  grep -vE ":($given)\$" || true)
if [ -n "$found" ]; then
  echo "check-names: constants are named k_UpperCamelCase (docs/STYLE.md); these are not:" >&2
  echo "$found" | sed 's|^|  |' >&2
  exit 1
fi
