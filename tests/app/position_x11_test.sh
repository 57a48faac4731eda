#!/usr/bin/env bash
# ringlova.pos on X11 with a window manager that frames the window (openbox)
# and a notification area (trayer): the position saved at the end of the
# session, while the main window is hidden in the area, is where the user
# last saw the window, not what X says of a window without its frame.
# Skips (77) without the desktop tools.
# Usage: position_x11_test.sh <ringlova> [openbox|icewm]
set -euo pipefail
export LC_ALL=C
export QT_QPA_PLATFORM=xcb
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox trayer xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done

source "$here/../support/program_rig.sh"
rig_start_desktop "${2:-openbox}"
ringlova_ini 0 > ringlova.ini
crlf "[POSITION]" "200" "150" > ringlova.pos

rig_program
main=$(desktop_window "$program_pid" '^Ringlova$') || fail "the main window did not appear"
sleep 0.5
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 0.3
xdotool key --clearmodifiers alt+a m  # "Minimera": into the notification area
for _ in $(seq 100); do xwininfo -id "$main" 2>/dev/null | grep -q 'IsViewable' || break; sleep 0.05; done
xwininfo -id "$main" 2>/dev/null | grep -q 'IsViewable' && fail "the main window did not leave the screen"
sleep 0.5
kill -TERM "$program_pid"
wait "$program_pid" || true
[[ $(cat ringlova.pos) == $'[POSITION]\r\n200\r\n150\r' ]] || fail "the position saved while hidden is not where the window was: $(tr '\r\n' '  ' < ringlova.pos)"
echo "ok: the position saved while hidden in the notification area"
