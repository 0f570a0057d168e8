#!/usr/bin/env bash
# Fresh machine to green tests: installs what is missing, builds, runs the suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build test
scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
