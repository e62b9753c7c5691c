#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang in build-fuzz, then runs each one
# for SECONDS (60 by default) on a working copy of its seed corpus, so that the
# corpus in the tree never grows. Prints each target's executions and time; fails
# when a target finds a crash, a leak, a time-out or a sanitizer report, and says
# where the input that shows it was kept.
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

# clang and its sanitizer and fuzzer runtimes, and what the build needs for Qt,
# SQLite and the older format's library (as scripts/setup.sh installs them).
packages=(
  clang libclang-rt-14-dev g++ cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev libgl-dev
  mdbtools-dev
)
bash scripts/install-packages.sh "${packages[@]}"

if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKR_FUZZ=ON -DKR_BUILD_TESTS=OFF
fi
cmake --build build-fuzz -j "$(nproc)" --target fuzzers

targets=(fuzz_csv_reader fuzz_import_check fuzz_values fuzz_rate_file)

# The files the targets write go to a folder of this run's own, on the memory file
# system where there is one.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch=$(mktemp -d /dev/shm/kr-fuzz.XXXXXX)
else
  scratch=$(mktemp -d)
fi
trap 'rm -rf "$scratch"' EXIT

mkdir -p build-fuzz/artifacts build-fuzz/logs
export LC_ALL=C.UTF-8
export KR_FUZZ_TMPDIR=$scratch
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"

status=0
summary=()
for t in "${targets[@]}"; do
  work=build-fuzz/corpus-work/$t
  rm -rf "$work"
  mkdir -p "$work"
  cp fuzz/corpus/"$t"/* "$work"/
  log=build-fuzz/logs/$t.log
  echo "== $t: $seconds s"
  start=$SECONDS
  rc=0
  # -timeout: an input that takes longer than that is a finding of its own.
  build-fuzz/bin/"$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$root/build-fuzz/artifacts/$t-" "$work" >"$log" 2>&1 || rc=$?
  elapsed=$((SECONDS - start))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  runs=${runs:-?}
  if [ "$rc" -ne 0 ] || grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:" "$log"; then
    status=1
    summary+=("$(printf '%-18s %10s executions in %4d s  FINDING' "$t" "$runs" "$elapsed")")
    echo "-- $t found a fault (exit status $rc); the end of its log ($log):"
    tail -n 60 "$log"
    reproducer=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    if [ -n "$reproducer" ]; then
      echo "-- Reproducer: $reproducer"
      echo "   Run it again with: build-fuzz/bin/$t $reproducer"
    fi
  else
    summary+=("$(printf '%-18s %10s executions in %4d s' "$t" "$runs" "$elapsed")")
  fi
done

echo "== Fuzzing, $seconds s per target:"
printf '%s\n' "${summary[@]}"
exit $status
