#!/usr/bin/env bash
# Fresh machine to green tests: installs what is missing, builds, runs the
# suite, then the on-screen group (real menus and windows) on a virtual X
# display with a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build test
scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --label-exclude onscreen
scripts/onscreen-tests.sh
