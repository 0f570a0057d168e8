#!/usr/bin/env bash
# The main job: installs what is missing, builds, makes the demo song's stems
# (once), then renders the demo session through one copy of the plug-in per
# track in the project's own host and prints the report.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build demo
scripts/build.sh
scripts/make-demo-stems.sh
echo
build/bin/quillet-host demo/session.json
build/bin/quillet_window_pictures demo/session.json --window "Lead Vox" --window "Bass" --mix "Lead Vox"
