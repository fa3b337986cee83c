#!/usr/bin/env bash
# Builds the fuzz tree (build-fuzz, clang) and runs each libFuzzer harness for
# SECONDS (default 45) from a fresh copy of its seed corpus, so the repository
# is never written. Fails on any finding: a crash, a failed check, a leak, a
# timeout (10 s for one input) or running out of memory (2 GB).
#
#   tests/fuzz/run_fuzzers.sh [SECONDS] [HARNESS...]    all harnesses when none named
#
# FUZZ_JOBS=N runs each harness in N processes over one corpus;
# FUZZ_PARALLEL=1 runs the harnesses at the same time. Logs and findings go
# to fuzz-out/ (a finding: fuzz-out/<harness>-crash-..., -leak-..., -timeout-...;
# run the harness on that file to see it again).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-fuzz
out=$root/fuzz-out

seconds=${1:-45}
[ $# -gt 0 ] && shift
all=(odds_views odds_title settings key_decoder presenter catalog odds_import jv_data nar_csv bets
     serve_request)
harnesses=("$@")
[ ${#harnesses[@]} -eq 0 ] && harnesses=("${all[@]}")
jobs=${FUZZ_JOBS:-1}

# The longest input worth trying, by harness.
max_len() {
  case $1 in
    odds_views) echo 4096 ;;  # a whole U file is under 2 KB
    odds_title) echo 6144 ;;  # whole files of every kind for a few horses; an exacta of 18 is 4,427 bytes
    settings) echo 2048 ;;    # several lines of more than one 255-byte piece
    key_decoder) echo 512 ;;
    presenter) echo 4500 ;;   # 3 + 2000 cells of 2 bytes + changes
    catalog) echo 4096 ;;
    # A small race as JSON or as CSV rows, and nesting as deep as the 200,000
    # levels that once overflowed the stack.
    odds_import) echo 400000 ;;
    jv_data) echo 90000 ;;    # a trifecta record is 83,285 bytes
    nar_csv) echo 16384 ;;  # a race of every pool for a few horses, in either encoding
    serve_request) echo 1024 ;;  # a path past the longest looked at, and a bet
    bets) echo 512 ;;       # a few bets of a command line, one a line
    *) echo "unknown harness $1" >&2; exit 2 ;;
  esac
}
for h in "${harnesses[@]}"; do max_len "$h" >/dev/null; done

# A warning fails the fuzz build as it fails every other one.
# Line tables are all a finding's stack needs.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DTARVEX_FUZZ=ON -DTARVEX_TESTS=OFF -DTARVEX_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" \
  --target "${harnesses[@]/%/_fuzzer}" >/dev/null

mkdir -p "$out"
# In memory where the machine has it; the harnesses make their own files under
# it too (TMPDIR), so whatever a crash or a stop leaves goes with it.
shm=()
[ -w /dev/shm ] && shm=(-p /dev/shm)
work=$(mktemp -d "${shm[@]}")
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work

# Executions a log reports (its final stats, else its last status line).
executions() {
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: //p' "$1" | tail -1)
  [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "$1" | tail -1 | tr -d '#')
  echo "${runs:-0}"
}

run_one() {
  local h=$1
  cp -r "$root/tests/fuzz/corpus/$h" "$work/$h"
  # Several processes share the corpus directory and take up each other's
  # finds; each keeps its own log.
  local pids=() logs=() status=0 total=0
  for ((i = 1; i <= jobs; i++)); do
    local log=$out/$h.log
    [ "$jobs" -gt 1 ] && log=$out/$h.$i.log
    logs+=("$log")
    # Absolute paths: some harnesses work in a directory of their own.
    "$build/tests/fuzz/${h}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$(max_len "$h")" -print_final_stats=1 -artifact_prefix="$out/$h-" \
      "$work/$h" >"$log" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
  for log in "${logs[@]}"; do total=$((total + $(executions "$log"))); done
  if [ "$status" -eq 0 ]; then
    echo "$h: $total executions in ${seconds} s ($jobs process(es)), no findings"
  else
    echo "$h: FINDING after $total executions (exit $status); see ${logs[*]}" >&2
  fi
  return "$status"
}

failed=0
if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
  pids=()
  for h in "${harnesses[@]}"; do
    run_one "$h" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
else
  for h in "${harnesses[@]}"; do run_one "$h" || failed=1; done
fi
exit "$failed"
