#!/usr/bin/env bash
# Fails when the engine's folders include each other in a circle (render -> ui -> render, or longer):
# inside src/engine, drawing is below the interface, and the interface below input. The top folder
# src/engine/ holds the core every folder builds on, and is not one of the folders compared. Also fails
# when a service that Engine.h includes includes Engine.h back: a service is handed what it needs.
# Usage: bash scripts/check-includes.sh [SOURCE_ROOT]   (default: the repository this script is in)
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
engine="$root/src/engine"
[ -d "$engine" ] || { echo "check-includes: no folder $engine" >&2; exit 2; }

services_back=$(cd "$engine" && for name in $(sed -nE 's|^#include "engine/([A-Za-z]+)\.h"$|\1|p' Engine.h); do
  grep -l '^#include "engine/Engine.h"' "$name.h" "$name.cpp" 2>/dev/null || true
done)
if [ -n "$services_back" ]; then
  echo "check-includes: Engine.h includes these services, and they include Engine.h back:" >&2
  echo "$services_back" | sed 's|^|  src/engine/|' >&2
  exit 1
fi

# One line "FROM TO FILE" for every include of one engine folder's header in another folder's file.
edges=$(cd "$engine" && grep -rHo --include='*.h' --include='*.cpp' '^#include "engine/[a-z]*/' . |
  sed -E 's|^\./([a-z]+)/[^:]*:#include "engine/([a-z]+)/$|\1 \2|;t;d' | sort -u)
files=$(cd "$engine" && grep -rHo --include='*.h' --include='*.cpp' '^#include "engine/[a-z]*/[^"]*"' . |
  sed -E 's|^\./(([a-z]+)/[^:]*):#include "(engine/([a-z]+)/[^"]*)"$|\2 \4 src/engine/\1 includes \3|;t;d')

# The folders' transitive closure (a handful of folders: Floyd-Warshall is plenty); every pair of folders
# that reach each other is a circle, shown with the includes that close it.
echo "$edges" | awk -v files="$files" '
  function circle(a, b) { return a == b || (((a, b) in reach) && ((b, a) in reach)) }
  NF == 2 && $1 != $2 { reach[$1, $2] = 1; node[$1] = 1; node[$2] = 1 }
  END {
    for (k in node) for (i in node) for (j in node)
      if (((i, k) in reach) && ((k, j) in reach)) reach[i, j] = 1
    n = split(files, lines, "\n")
    bad = 0
    for (i in node) {
      if (done[i] || !((i, i) in reach)) continue
      names = ""
      for (j in node) if (circle(i, j)) { done[j] = 1; names = names " " j }
      bad = 1
      printf "check-includes: these folders of src/engine include each other in a circle:%s\n", names
      for (l = 1; l <= n; ++l) {
        split(lines[l], f, " ")
        if (f[1] != f[2] && circle(f[1], i) && circle(f[2], i))
          printf "  %s\n", substr(lines[l], length(f[1]) + length(f[2]) + 3)
      }
    }
    exit bad
  }'
