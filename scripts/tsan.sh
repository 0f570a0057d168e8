#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer into build-tsan/ and runs the
# multi-copy, multi-thread tests there.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_SANITIZE=thread \
      -DQUILLET_BUILD_BENCH=OFF > /dev/null
cmake --build build-tsan --target quillet_tests --parallel "$(nproc)"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    build-tsan/tests/quillet_tests --gtest_filter="${1:-HostThreads.*:Registry.*:Sync.*:EditorLifetime.*}"
