#!/usr/bin/env bash
# Installs the Debian packages the project needs; quiet and safe to re-run.
# Usage: scripts/setup.sh [build] [test] [demo] [bench]   (default: build)
set -euo pipefail

declare -A groups=(
    [build]="build-essential cmake ninja-build pkg-config ccache juce-modules-source libgtest-dev"
    [test]="clang libclang-rt-14-dev xvfb xauth x11-utils openbox xdotool lv2-dev sordi lilv-utils fontconfig fonts-dejavu-core"
    [demo]="espeak-ng fluidsynth timgm6mb-soundfont sox"
    [bench]="x42-plugins lsp-plugins-lv2 zam-plugins"
)

wanted=()
for group in "${@:-build}"; do
    [[ -n "${groups[$group]:-}" ]] || { echo "setup: unknown group '$group'" >&2; exit 2; }
    read -ra names <<< "${groups[$group]}"
    wanted+=("${names[@]}")
done

missing=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
