#!/usr/bin/env bash
# Redraws the embedded art into resources/art (deterministic; the files are
# committed, so a normal build never runs this). Usage: scripts/make-art.sh [file.png ...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-art -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_ARTGEN=ON \
      -DQUILLET_BUILD_TESTS=OFF -DQUILLET_BUILD_BENCH=OFF > /dev/null
cmake --build build-art --target quillet_artgen
build-art/resources/art/generator/quillet_artgen_artefacts/Release/quillet_artgen resources/art "$@"
