#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in its own
# folder (build-asan) and runs the whole test suite there. Any finding, in a test
# or in a program a test starts, fails the run. Expects scripts/test.sh to have run
# first (packages installed, print queue set up).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ ! -f build-asan/build.ninja ]; then
  # Line tables are all a report needs, and build much faster than full debug data.
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DKR_SANITIZE=ON
fi
cmake --build build-asan

# Every report goes to a file of its own as well, so that a finding in a child
# process whose exit status a test does not look at still fails the run.
logs=$root/build-asan/sanitizer-logs
rm -rf "$logs"
mkdir -p "$logs"
export ASAN_OPTIONS="suppressions=$root/scripts/asan.supp:log_path=$logs/asan:detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="log_path=$logs/ubsan:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

status=0
(cd build-asan && ctest --output-on-failure -j2 --timeout 600) || status=$?

if compgen -G "$logs/*" >/dev/null; then
  echo "Sanitizer findings:"
  for f in "$logs"/*; do
    echo "=== $f"
    cat "$f"
  done
  status=1
fi
exit $status
