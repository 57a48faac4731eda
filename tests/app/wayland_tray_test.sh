#!/usr/bin/env bash
# The program on native Wayland (weston) with a notification area on D-Bus: a
# stand-in StatusNotifierItem watcher and host (tray_host_stand_in.py) on a
# session bus of the test's own, where Qt puts the program's icon. Wayland
# never tells a program that its window was minimised, so going to the
# notification area and coming back go by the program's own record of what it
# hid. A click on the icon (Activate) must bring the main window back after
#  - the program minimised itself at its start ("Minimera" in its settings,
#    as "&Minimera" in its menu does): the window hidden for the icon;
#  - the user minimised it with the title bar's button: the compositor took
#    it off the screen and the program was not told;
#  - the user chose "&Minimera" in the window's "Arkiv" menu;
# and a second click while it is shown leaves it shown, once. "&Maxmiera" in
# the icon's menu brings it back too. Whether the
# window is on the screen is the compositor's word (weston's scene graph).
# The first case runs on weston's headless backend; for the others weston runs
# in a virtual X display (Xvfb), through which the test moves and clicks the
# pointer (xdotool); the program itself never sees X.
# Skips (77) without weston, Qt's Wayland platform, python3-gi, Xvfb or xdotool.
# Usage: wayland_tray_test.sh <ringlova>
set -euo pipefail
export LC_ALL=C
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
host=$here/tray_host_stand_in.py

for tool in weston weston-debug Xvfb xdotool dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
plugins=$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
ls "$plugins"/platforms/libqwayland-*.so >/dev/null 2>&1 || { echo "Qt's Wayland platform is not installed"; exit 77; }
"$python" -c 'from gi.repository import Gio' 2>/dev/null || { echo "python3-gi is not installed"; exit 77; }

source "$here/../support/program_rig.sh"
rig_start
cd "$work"
wait_until_seconds=10

fail() {
  rig_report "$*" program.out weston.log host.out
  echo "--- windows of the program"; main_views || true
  echo "--- items in the notification area"; "$python" "$host" items 2>&1 || true
  exit 1
}

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE
dbus-daemon --session --nofork --print-address=4 4>bus >/dev/null 2>&1 &
pids+=($!)
wait_until "the session bus" test -s bus
export DBUS_SESSION_BUS_ADDRESS=$(head -1 bus)
"$python" "$host" watch items > host.out 2>&1 &
pids+=($!)
wait_until "the notification area's watcher" eval '"$python" "$host" items >/dev/null 2>&1'

# A process this test ended itself: not to be ended again at the end (its
# number may be another's by then).
forget() {
  local kept=() pid
  for pid in "${pids[@]}"; do [[ $pid == "$1" ]] || kept+=("$pid"); done
  pids=("${kept[@]}")
}

# A compositor of the test's own, on the backend given (its other options
# after it); the one started before is ended first.
weston_pid=
start_weston() {
  stop_weston
  socket=ringlova-test-$$-$1
  weston --backend="$1-backend.so" "${@:2}" --socket="$socket" --idle-time=0 --no-config --debug \
    >weston.log 2>&1 &
  weston_pid=$!
  pids+=($weston_pid)
  wait_until "weston" test -S "$XDG_RUNTIME_DIR/$socket"
  export WAYLAND_DISPLAY=$socket
}
stop_weston() {
  [[ -n $weston_pid ]] || return 0
  kill "$weston_pid" 2>/dev/null || true
  wait "$weston_pid" 2>/dev/null || true
  forget "$weston_pid"
  weston_pid=
}

# The program's top-level windows on the screen, as the compositor has them: a
# view of a toplevel surface of the program's process in one of the layers it
# draws (a hidden window has no view; a minimised one is in no such layer).
main_views() {
  timeout 5 weston-debug scene-graph 2>/dev/null |
    awk -v pid="PID $program_pid," \
      '/^\tView / { mine = index($0, "role xdg_toplevel") && index($0, pid); if (mine) print; next }
       mine && /^\t\tposition:/ { print; mine = 0 }'
}
main_shown() { main_views | grep -q '^.View'; }
main_hidden() { ! main_views | grep -q '^.View'; }
shown_once() { [[ $(main_views | grep -c '^.View') == 1 ]]; }
icon_in_area() { grep -q . items; }
# Where the main window's frame is: "left top right bottom".
main_frame() { main_views | sed -n 's/^.*position: (\(-\?[0-9]*\), \(-\?[0-9]*\)) -> (\(-\?[0-9]*\), \(-\?[0-9]*\)).*/\1 \2 \3 \4/p'; }

program_pid=
start_program() {  # with the ringlova.ini there
  stop_program
  rm -f ringlova.log
  QT_QPA_PLATFORM=wayland "$program" > program.out 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  wait_until "the program's start" test -f ringlova.log
  wait_until "the program's icon in the notification area" icon_in_area
}
stop_program() {
  [[ -n $program_pid ]] || return 0
  kill -TERM "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  forget "$program_pid"
  program_pid=
  wait_until "the ended program's icon out of the notification area" eval '! icon_in_area'
}

# A click on the icon brings the window back (WHY says how it went), and a
# second click while it is shown leaves it shown, once. The item answers a
# click only once the program has handled it.
click_brings_back() {
  local why=$1
  "$python" "$host" activate 2>>host.out || fail "the icon could not be clicked"
  wait_until "the main window back on the screen after a click on the icon ($why)" main_shown
  shown_once || fail "the main window came back more than once ($why)"
  icon_in_area || fail "the icon left the notification area with the window restored ($why)"
  "$python" "$host" activate 2>>host.out || fail "the icon could not be clicked"
  wait_until "the main window still on the screen after a click while it is shown ($why)" main_shown
  shown_once || fail "a click on the icon of a shown window showed it twice ($why)"
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended ($why)"
}

# Started minimised: the program minimises itself once its window is up, and
# with a notification area there the window leaves the screen for the icon.
start_weston headless
ringlova_ini 0 | sed $'11s/^0\r$/1\r/' > ringlova.ini
start_program
wait_until "the main window off the screen, minimised to the notification area" main_hidden
"$python" "$host" status >/dev/null 2>>host.out || fail "the icon does not answer"
main_hidden || fail "the main window came back without a click"
click_brings_back "minimised at the start"

# The icon's menu has the same way back: "&Maxmiera".
start_program
wait_until "the main window off the screen, minimised to the notification area" main_hidden
"$python" "$host" menu "&Maxmiera" 2>>host.out || fail "the icon's menu could not be used"
wait_until "the main window back on the screen after \"&Maxmiera\" in the icon's menu" main_shown
shown_once || fail "the main window came back more than once (\"&Maxmiera\")"

# The user's own hands: weston in a virtual X display, the pointer moved there.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>display >/dev/null 2>&1 &
pids+=($!)
wait_until "the virtual display" test -s display
x_display=:$(cat display)
DISPLAY=$x_display start_weston x11 --use-pixman --width=800 --height=600
# The compositor's window is at the display's corner; it takes the pointer's
# place anew when the pointer comes in (the moves after that are relative).
point_at() {  # x y, in the compositor's space
  DISPLAY=$x_display xdotool mousemove 900 700 mousemove "$1" "$2"
}
click_at() { point_at "$1" "$2"; DISPLAY=$x_display xdotool click 1; }
menu_open() {
  timeout 5 weston-debug scene-graph 2>/dev/null |
    awk -v pid="PID $program_pid," '/^\tView / && index($0, "role xdg_popup") && index($0, pid) { found = 1 } END { exit !found }'
}

# Each case from a fresh start, the window where the compositor first put it
# (a window shown again may be put elsewhere).
ringlova_ini 0 > ringlova.ini
start_program
wait_until "the main window on the screen" main_shown
# The title bar is Qt's own on weston: three 18-pixel buttons at the right,
# 5 apart and 8 from the frame's edge, centred in the 30-pixel bar; minimise
# is the third from the right, its centre 63 pixels in from the edge.
read -r left top right bottom < <(main_frame)
click_at $((right - 63)) $((top + 15))
wait_until "the main window off the screen after its title bar's minimise button" main_hidden
click_brings_back "minimised by the compositor"

# "Arkiv" is the menu bar's first entry, just under the title bar; "&Minimera"
# is chosen in it with its key.
start_program
wait_until "the main window on the screen" main_shown
read -r left top right bottom < <(main_frame)
click_at $((left + 25)) $((top + 38))
wait_until "the \"Arkiv\" menu open" menu_open
DISPLAY=$x_display xdotool key m
wait_until "the main window off the screen after \"&Minimera\" in its menu" main_hidden
"$python" "$host" status >/dev/null 2>>host.out || fail "the icon does not answer"
main_hidden || fail "the main window came back without a click"
click_brings_back "\"&Minimera\" in the menu"
echo "ok: on Wayland a click on the tray icon brought back the window minimised at the start, by the compositor and from the menu"
