#!/usr/bin/env bash
# Fuzzes the saved-state reader with libFuzzer and AddressSanitizer (clang),
# starting from our own states and the crafted ones in tests/processor/states.
# Usage: scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build test
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLET_BUILD_FUZZ=ON -DQUILLET_SANITIZE=address \
    -DQUILLET_BUILD_TESTS=OFF -DQUILLET_BUILD_BENCH=OFF > /dev/null
cmake --build build-fuzz --target fuzz_state --parallel "$(nproc)"

# Each fixture's text wrapped in a state block, as a host stores it.
corpus=build-fuzz/corpus
mkdir -p "$corpus"
python3 - "$corpus" tests/processor/states/*.xml <<'PY'
import os, struct, sys
for path in sys.argv[2:]:
    text = open(path, "rb").read()
    name = os.path.join(sys.argv[1], "seed-" + os.path.basename(path))
    open(name, "wb").write(b"VC2!" + struct.pack("<i", len(text)) + text + b"\0")
PY

log=build-fuzz/fuzz.log
build-fuzz/tests/fuzz/fuzz_state -artifact_prefix=build-fuzz/ -max_total_time="${1:-60}" -max_len=4096 \
    -dict=tests/fuzz/state.dict "$corpus" 2>&1 | tee "$log" | grep -E "^(==|Done|#[0-9]+[[:space:]]+(INITED|DONE))" || true
grep -q "^Done" "$log"
