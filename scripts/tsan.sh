#!/usr/bin/env bash
# The ThreadSanitizer run of scripts/sanitize.sh, by its older name.
# Usage: scripts/tsan.sh [gtest filter] [seconds]
exec "$(dirname "$0")/sanitize.sh" thread "${2:-60}" "${1:-}"
