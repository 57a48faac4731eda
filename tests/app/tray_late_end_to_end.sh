#!/usr/bin/env bash
# The real program on a desktop whose notification area comes after it, as
# with autostart: under a virtual X display (Xvfb) with a window manager
# (openbox), the program starts with no area; trayer, started later, must get
# its icon, and minimising must then take the main window off the task bar.
# Usage: tray_late_end_to_end.sh <ringlova>
set -euo pipefail
export LC_ALL=C
program=$(realpath "$1")

source "$(dirname "$0")/../support/program_rig.sh"

rig_start
cd "$work"

fail() {
  rig_report "$*"
  echo "--- windows"; xwininfo -root -tree 2>/dev/null | grep -v '(has no name)' || true
  rig_report_files program.out
  exit 1
}
wait_until_seconds=10

# A display of our own: Xvfb picks a free number and tells it on fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display >/dev/null 2>&1 &
pids+=($!)
wait_until "the display" test -s display
export DISPLAY=:$(cat display)
# A session bus of the test's own: D-Bus would otherwise start one for the display.
dbus-daemon --session --nofork --print-address=4 4>bus >/dev/null 2>&1 &
pids+=($!)
wait_until "the session bus" test -s bus
export DBUS_SESSION_BUS_ADDRESS=$(head -1 bus)
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wait_until "the window manager" eval 'xwininfo -root -tree 2>/dev/null | grep -q "\"Openbox\""'

# Windows of the program: the main window (680 wide) and, once it is in an
# area, its icon inside trayer's "panel" window.
tree() { xwininfo -root -tree 2>/dev/null; }
panel_id() { tree | awk '/"panel": \("panel" "trayer"\)/ { print $1; exit }'; }
icon_in_area() {
  local panel
  panel=$(panel_id)
  [[ -n $panel ]] && xwininfo -tree -id "$panel" 2>/dev/null | grep -q '("ringlova" "Ringlova")'
}
main_id() { tree | awk '/"Ringlova": \("ringlova" "Ringlova"\)  680x/ { print $1; exit }'; }
map_state() {
  local id
  id=$(main_id)
  [[ -n $id ]] && xwininfo -id "$id" 2>/dev/null | grep -q "Map State: $1"
}
main_shown() { map_state IsViewable; }
main_hidden() { map_state IsUnMapped; }

ringlova_ini 0 > ringlova.ini

QT_QPA_PLATFORM=xcb "$program" > program.out 2>&1 &
pids+=($!)
wait_until "the main window" main_shown
sleep 1
icon_in_area && fail "an icon with no notification area"

trayer --edge bottom --align right --widthtype pixel --width 48 --height 24 \
  --transparent false --tint 0xc0c0c0 >/dev/null 2>&1 &
pids+=($!)
wait_until "the icon in the notification area that came later" icon_in_area

xdotool windowminimize "$(main_id)"
wait_until "the minimised main window off the task bar" main_hidden
icon_in_area || fail "the icon left the area on minimise"
echo "tray late: the icon came with the notification area started after the program; minimising then hid the window"
