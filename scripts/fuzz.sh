#!/usr/bin/env bash
# Fuzzes every loader of outside data: builds the fuzz preset (clang-14 with libFuzzer, ASan and UBSan)
# and runs each harness in turn for SECONDS (default 60) from its corpus, fuzz/corpus/NAME. New inputs
# it finds go to a scratch folder, not into the tree. A finding (a crash, a sanitizer report or a broken
# check) is saved as fuzz/regressions/NAME/crash-… — mend it and commit the file: the test command
# replays every such file. Prints the runs a second and the total runs of each harness.
#   bash scripts/fuzz.sh [SECONDS] [NAME...]      (JOBS=N for the build, default 6)
# Installs clang-14 and libclang-rt-14-dev (libFuzzer's runtime), which the test command does not need.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
harnesses=(MapTemplate PieceTemplate DrawList TroopModel ModelAnimation ParticleEffect AtlasIndex Script Settings
  CommandLine Picture Sound Font AssetPaths)
[ $# -gt 0 ] && harnesses=("$@")

bash "$(dirname "$0")/deps.sh" clang-14 libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-6}"

# Leaks inside libraries outside the game (scripts/lsan-suppressions.txt) are not findings.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:${LSAN_OPTIONS:-}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
findings=0
printf '%-16s %12s %14s %8s\n' harness "runs/s" "total runs" result
for h in "${harnesses[@]}"; do
  mkdir -p "$scratch/$h" "fuzz/regressions/$h"
  log="$scratch/$h.log"
  status=0
  # One harness at a time (the machine may be shared); stderr of the loaders (their refusals) is shut,
  # libFuzzer's own report still comes through.
  build/fuzz/fuzz_"$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -close_fd_mask=2 -artifact_prefix="fuzz/regressions/$h/" \
    "$scratch/$h" "fuzz/corpus/$h" "fuzz/regressions/$h" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  result=ok
  if [ "$status" -ne 0 ]; then
    result=FINDING
    findings=$((findings + 1))
    grep -E 'ERROR|SUMMARY|fuzz finding|Test unit written|deadly signal|#[0-9]+ 0x' "$log" | head -n 20 >&2 || true
  fi
  printf '%-16s %12s %14s %8s\n' "$h" "${rate:-?}" "${runs:-?}" "$result"
done
if [ "$findings" -gt 0 ]; then
  echo "fuzz.sh: $findings harness(es) found something; the inputs are in fuzz/regressions/" >&2
  exit 1
fi
