#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer or AddressSanitizer (build-tsan/ or
# build-asan/) and runs the tests where threads meet: sixteen copies on
# sixteen host threads for SECONDS while the message thread runs every timer,
# the registry, the sync and the saved state. Any report stops the run.
# Usage: scripts/sanitize.sh thread|address [seconds] [gtest filter]
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-}"
case "$kind" in
    thread) dir=build-tsan ;;
    address) dir=build-asan ;;
    *) echo "usage: scripts/sanitize.sh thread|address [seconds] [gtest filter]" >&2; exit 2 ;;
esac

scripts/setup.sh build test
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_SANITIZE="$kind" \
      -DQUILLET_BUILD_BENCH=OFF > /dev/null
cmake --build "$dir" --target quillet_tests --parallel "$(nproc)"

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan-juce.supp ${TSAN_OPTIONS:-}"
export ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 ${ASAN_OPTIONS:-}"
QUILLET_STRESS_SECONDS="${2:-60}" "$dir/tests/quillet_tests" \
    --gtest_filter="${3:-HostThreads.*:Registry.*:Sync.*:SavedState.*:StateXml.*:EditorLifetime.*}"
