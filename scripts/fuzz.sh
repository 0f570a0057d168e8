#!/usr/bin/env bash
# Fuzzes the saved-state reader with libFuzzer and AddressSanitizer (clang).
# Usage: scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build test
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLET_BUILD_FUZZ=ON -DQUILLET_SANITIZE=address \
    -DQUILLET_BUILD_TESTS=OFF -DQUILLET_BUILD_BENCH=OFF > /dev/null
cmake --build build-fuzz --target fuzz_state --parallel "$(nproc)"

corpus=build-fuzz/corpus
mkdir -p "$corpus"
xml='<?xml version="1.0" encoding="UTF-8"?> <VOTH6PriorityState uid="123" targets="4,5" preset="3"><PARAM id="rank" value="2.0"/><PARAM id="depth" value="4.0"/></VOTH6PriorityState>'
python3 - "$corpus/seed" "$xml" <<'PY'
import struct, sys
text = sys.argv[2].encode()
open(sys.argv[1], "wb").write(b"VC2!" + struct.pack("<i", len(text)) + text + b"\0")
PY

build-fuzz/tests/fuzz/fuzz_state -artifact_prefix=build-fuzz/ -max_total_time="${1:-60}" -max_len=4096 "$corpus"
