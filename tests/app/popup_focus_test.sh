#!/usr/bin/env bash
# A call while the user types into a fullscreen window, on a desktop with a
# real window manager (Xvfb, openbox): the keys typed after the ring still go
# to that window, the pop-up is the window seen at its own centre, a second
# call while it is up is seen as well, and a click on it still closes it.
# Skips (77) without the desktop tools.
# Usage: popup_focus_test.sh <ringlova> <ringlova-modemsim> <typing-window>
set -euo pipefail
export LC_ALL=C
export QT_QPA_PLATFORM=xcb
program=$(realpath "$1")
modemsim=$(realpath "$2")
typing=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb openbox trayer xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done

source "$here/../support/program_rig.sh"
rig_start_desktop openbox

fail() {
  echo "FAIL: $*"
  echo "--- typed: $(cat typed.out 2>/dev/null)"
  echo "--- focus: $(xdotool getwindowfocus 2>/dev/null) (typing window ${typing_id:-?}, pop-up ${popup:-?})"
  rig_report_files typing.err program.out
  exit 1
}

ringlova_ini > ringlova.ini
ringning_ini 1 0 0 1 > ringning.ini  # the pop-up stays until clicked; no sound
crlf ":046987654" $'\xc5sa Lindstr\xf6m' "0000000000~0" > namnbas.dat
crlf "046  Lund" > ringlova.ort
rig_modemsim 5
rig_program
desktop_window "$program_pid" '^Ringlova$' >/dev/null || fail "the main window did not appear"
within 5 listening || true

# The window the user types into: fullscreen, with the keyboard.
"$typing" > typed.out 2> typing.err &
typing_pid=$!
pids+=($typing_pid)
typing_id=$(desktop_window "$typing_pid" 'Skrivf') || fail "the typing window did not appear"
xdotool windowactivate --sync "$typing_id" 2>/dev/null || true
for _ in $(seq 100); do [[ $(xdotool getwindowfocus) == "$typing_id" ]] && break; sleep 0.05; done
[[ $(xdotool getwindowfocus) == "$typing_id" ]] || fail "the typing window has no focus"
xdotool type --delay 20 "abc"
for _ in $(seq 100); do [[ $(tr -d '\n' < typed.out) == abc ]] && break; sleep 0.05; done

# The window at the centre of the pop-up, as the X server sees it: the pop-up
# is a child of the root window itself, a managed window sits in its frame.
window_at_popup_centre() {
  local x y w h
  eval "$(xdotool getwindowgeometry --shell "$popup")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 0.1
  eval "$(xdotool getmouselocation --shell)"
  echo "$WINDOW"
}
call() {  # number: waits until the pop-up shows it
  echo "$1" >&5
  popup=$(desktop_window "$program_pid" '^Det ringer!$') || fail "no pop-up for the call from $1"
  for _ in $(seq 100); do grep -q "$1" ringlova.log 2>/dev/null && break; sleep 0.05; done
  sleep 0.3
}

# What the typing window received, once it is all there (at most five seconds).
typed_is() {
  for _ in $(seq 100); do [[ $(tr -d '\n' < typed.out) == "$1" ]] && return 0; sleep 0.05; done
  return 1
}

call 046987654
xdotool type --delay 20 "def"
typed_is abcdef || fail "the keys typed after the ring did not reach the typing window"
[[ $(xdotool getwindowfocus) == "$typing_id" ]] || fail "the pop-up took the focus from the typing window"
[[ $(window_at_popup_centre) == "$popup" ]] || fail "the pop-up is not on top of the fullscreen window"

# A second call while the pop-up is up: still seen, still no focus taken.
call 0812345678
xdotool type --delay 20 "gh"
typed_is abcdefgh || fail "the keys typed after the second ring did not reach the typing window"
[[ $(window_at_popup_centre) == "$popup" ]] || fail "the second call's pop-up is not on top"

# A click on it closes it, and the keyboard stays where it was.
xdotool click 1
for _ in $(seq 100); do xwininfo -id "$popup" 2>/dev/null | grep -q 'IsViewable' || break; sleep 0.05; done
xwininfo -id "$popup" 2>/dev/null | grep -q 'IsViewable' && fail "a click did not close the pop-up"
xdotool type --delay 20 "i"
typed_is abcdefghi || fail "the keys after the click did not reach the typing window"
echo "ok: the pop-up took no keys and was seen above the fullscreen window"
