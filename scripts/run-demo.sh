#!/usr/bin/env bash
# The main job: installs what is missing and builds the plug-ins.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build
scripts/build.sh
echo
echo "Plug-ins built in build/Quillet_artefacts/Release/:"
ls -1 build/Quillet_artefacts/Release/{VST3,LV2,Standalone}
