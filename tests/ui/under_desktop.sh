#!/usr/bin/env bash
# Runs a test program on a private desktop (Xvfb with a window manager, see
# scripts/test-desktop.sh) instead of Qt's offscreen platform, so that its
# windows are mapped, framed and focused by a real window manager.
# Usage: under_desktop.sh <openbox|icewm> <program> [argument]...
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v Xvfb >/dev/null || { echo "no Xvfb"; exit 77; }
wm=$1
shift
source "$root/scripts/test-desktop.sh"
desktop_pids=()
work=$(mktemp -d)
cleanup() {
  for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do kill "${desktop_pids[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_test_desktop "$work" "$wm"
status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
