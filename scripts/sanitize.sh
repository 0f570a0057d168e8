#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer, AddressSanitizer, or
# UndefinedBehaviorSanitizer together with AddressSanitizer (build-tsan/,
# build-asan/ or build-ubsan/).
# thread and address run the tests where threads meet: sixteen copies on
# sixteen host threads for SECONDS while the message thread runs every timer,
# the registry, the sync and the saved state. undefined runs the whole suite,
# the stress test for SECONDS. Any report stops the run.
# Usage: scripts/sanitize.sh thread|address|undefined [seconds] [gtest filter]
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-}"
threads="HostThreads.*:Registry.*:Sync.*:SavedState.*:StateXml.*:EditorLifetime.*"
case "$kind" in
    thread) dir=build-tsan; sanitizers=thread; filter="$threads" ;;
    address) dir=build-asan; sanitizers=address; filter="$threads" ;;
    undefined) dir=build-ubsan; sanitizers=address,undefined; filter="*" ;;
    *) echo "usage: scripts/sanitize.sh thread|address|undefined [seconds] [gtest filter]" >&2; exit 2 ;;
esac

scripts/setup.sh build test
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_SANITIZE="$sanitizers" \
      -DQUILLET_BUILD_BENCH=OFF > /dev/null
cmake --build "$dir" --target quillet_tests --parallel "$(nproc)"

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan-juce.supp ${TSAN_OPTIONS:-}"
export ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan-juce.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 ${UBSAN_OPTIONS:-}"
QUILLET_STRESS_SECONDS="${2:-60}" "$dir/tests/quillet_tests" --gtest_filter="${3:-$filter}"
