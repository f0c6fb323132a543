#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and runs the whole test suite there. Any sanitizer report fails,
# also one from a game process that a window test started and whose output
# it never read: every report is written to a file and they are all shown here.
#
# Usage: tools/sanitize.sh [--build-only]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-asan"

cmake -S "$root" -B "$build" -DWIZ_SANITIZE=ON -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
[[ "${1:-}" == --build-only ]] && exit 0

reports="$(mktemp -d)"
trap 'rm -rf "$reports"' EXIT

# Leak checking is off for the suite: the window tests load Allegro's sound and
# X modules, whose allocations at exit cannot be told from the game's, since
# the modules are unloaded before the check and their frames show as unknown.
# The headless tests load no module, so they run once more below with it on.
export ASAN_OPTIONS="detect_leaks=0:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"

status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" || status=1

for program in wiztests wizprobetests; do
  echo "sanitize: $program with leak checking"
  (cd "$build" && ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:log_path=$reports/lsan" \
    "tests/$program" --gtest_brief=1) || status=1
done

shopt -s nullglob
found=("$reports"/*)
if ((${#found[@]})); then
  echo "sanitize: ${#found[@]} sanitizer report(s):"
  for f in "${found[@]}"; do
    echo "---- ${f##*/}"
    cat "$f"
  done
  status=1
fi

if ((status == 0)); then
  echo "sanitize: no sanitizer report, every test passed"
else
  echo "sanitize: FAILED"
fi
exit "$status"
