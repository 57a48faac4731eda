#!/usr/bin/env bash
# The whole program on a desktop as users have it: a real window manager, a
# notification area and the digits played through the sound server. Checks what
# only shows on the screen:
#  - the pop-up is painted, with its texts, while the digits of the call play,
#    and so is the call's line in the call list; a second call while it is up
#    shows the new texts during its digits;
#  - minimising (menu or title-bar button) and restoring (tray click or
#    "Maxmiera") many times over always brings the main window and the open log
#    viewer back, shown and not minimised, as the window manager sees them;
#  - "Visa loggfilen..." brings back a log viewer that the user minimised.
# Skips (77) without the test sound server of run-tests.sh or the desktop tools.
# Usage: desktop_test.sh <ringlova> <ringlova-modemsim> <openbox|icewm> [cycles]
set -euo pipefail
export LC_ALL=C
export QT_QPA_PLATFORM=xcb  # the real desktop, not the offscreen platform of the other tests
program=$(realpath "$1")
modemsim=$(realpath "$2")
wm=$3
cycles=${4:-20}
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z ${PULSE_SERVER:-} ]]; then echo "no test sound server (run through scripts/run-tests.sh)"; exit 77; fi
for tool in Xvfb "$wm" trayer xdotool xprop xwininfo import compare sox pactl; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done

source "$here/../support/program_rig.sh"
rig_start_desktop "$wm"

fail() {
  echo "FAIL ($wm): $*"
  local id
  for id in ${main:-} ${viewer:-}; do
    echo "--- window $id: $(xdotool getwindowname "$id" 2>/dev/null)"
    xwininfo -id "$id" 2>/dev/null | grep 'Map State' || true
    xprop -id "$id" WM_STATE _NET_WM_STATE 2>/dev/null || true
  done
  echo "--- program output"; tail -40 program.out 2>/dev/null || true
  # The grabs stay for a look where the caller asks for them.
  [[ -n ${RINGLOVA_KEEP_GRABS:-} ]] && cp "$work"/*.png "$RINGLOVA_KEEP_GRABS"/ 2>/dev/null
  exit 1
}

# Ten digits of 0.4 s each: four seconds in which the program paints nothing else.
for d in 0 1 2 3 4 5 6 7 8 9; do sox -n -r 22050 -c 1 -b 16 "$d.wav" synth 0.4 sine $((400 + d * 40)) 2>/dev/null; done
cp 0.wav skyddat.wav
ringlova_ini > ringlova.ini
# The pop-up stays 60 seconds: its texts are compared during and after the digits.
ringning_ini 1 60 1 1 > ringning.ini
crlf ":0812345678" "Nils Nilsson" "0000000000~0" ":0313456789" $'\xd6rjan \xc5berg' "0000000000~0" > namnbas.dat
crlf "08   Stockholm" $'031  G\xf6teborg' > ringlova.ort

rig_modemsim 5  # the simulator's standard input: each line written to fd 5 is a call
rig_program

search() { LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$program_pid" "$@" 2>/dev/null; }
window() { desktop_window "$program_pid" "$1"; }
# Whether the window manager shows the window: mapped and in the normal state.
on_screen() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' &&
    xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Normal'
}
wait_on_screen() {
  for _ in $(seq 60); do on_screen "$1" && return 0; sleep 0.05; done
  return 1
}
log_lines() { tr -cd '\n' < ringlova.log 2>/dev/null | wc -c; }
wait_log_lines() {
  for _ in $(seq 200); do (( $(log_lines) >= $1 )) && return 0; sleep 0.05; done
  return 1
}
grab() { import -window "$1" "$work/$2.png"; }
differing() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
# The share of dark pixels: the pop-up's black texts on its grey ground.
dark_share() { convert "$work/$1.png" -colorspace Gray -threshold 40% -format '%[fx:1-mean]' info:; }
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || true; sleep 0.2; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
tray_click() { xdotool mousemove 1010 756 click "$1"; sleep 0.4; }

main=$(window '^Ringlova$') || fail "the main window did not appear"
wait_on_screen "$main" || fail "the main window is not on the screen"
within 5 listening || fail "the program did not start listening"

playing() { sound_playing "$program_pid"; }
# A call, and a grab in the middle of its digits, while the program's stream is
# still open on the sound server.
call_and_grab() {  # number, log lines before, name of the grabs
  echo "$1" >&5
  local popup
  popup=$(window '^Det ringer!$') || fail "no pop-up for the call from $1"
  sleep 1.5
  grab "$popup" "$3-popup-during"
  grab "$main" "$3-main-during"
  playing || fail "the grabs of the call from $1 were not taken during its digits"
  wait_log_lines $(($2 + 1)) || fail "the call from $1 was not logged"
  for _ in $(seq 150); do playing || break; sleep 0.1; done
  ! playing || fail "the digits of the call from $1 did not end"
  sleep 0.5
  grab "$popup" "$3-popup-after"
  grab "$main" "$3-main-after"
  local share
  share=$(dark_share "$3-popup-during")
  awk -v s="$share" 'BEGIN { exit !(s > 0.05) }' ||
    fail "the pop-up shows no text during the digits of the call from $1 (dark share $share)"
  [[ $(differing "$3-popup-during" "$3-popup-after") == 0 ]] ||
    fail "the pop-up during the digits of the call from $1 differs from the painted pop-up"
  [[ $(differing "$3-main-during" "$3-main-after") == 0 ]] ||
    fail "the main window during the digits of the call from $1 differs from the painted window"
}
call_and_grab 0812345678 0 first
# A second call while the pop-up is up: the new texts are there during its digits.
call_and_grab 0313456789 1 second
[[ $(differing first-popup-after second-popup-during) != 0 ]] || fail "the second call's pop-up shows the first call"

xdotool mousemove 512 384 click 1  # a click on the pop-up closes it
for _ in $(seq 100); do search --name '^Det ringer!$' >/dev/null || break; sleep 0.05; done
main=$(window '^Senaste: 0313456789$') || fail "the title does not show the last call"

# The log viewer open while the application is minimised and restored.
activate "$main"; key alt+l l
viewer=$(window '^Ringlova Loggfil') || fail "the log viewer did not open"
wait_on_screen "$viewer" || fail "the log viewer is not on the screen"
for ((cycle = 1; cycle <= cycles; cycle++)); do
  # Minimise by the menu and by the title-bar button; restore by a click on
  # the tray icon and by the tray menu's "Maxmiera".
  if ((cycle % 2)); then activate "$main"; key alt+a m; else xdotool windowminimize "$main"; fi
  for _ in $(seq 60); do on_screen "$main" || break; sleep 0.05; done
  on_screen "$main" && fail "cycle $cycle: the main window did not leave the screen"
  if ((cycle % 4 < 2)); then tray_click 1; else tray_click 3; key m; fi
  wait_on_screen "$main" || fail "cycle $cycle: the main window did not come back"
  wait_on_screen "$viewer" || fail "cycle $cycle: the log viewer did not come back"
done

# The user minimises the viewer alone; "Visa loggfilen..." brings it back.
xdotool windowminimize "$viewer"
for _ in $(seq 60); do on_screen "$viewer" || break; sleep 0.05; done
activate "$main"; key alt+l l
wait_on_screen "$viewer" || fail "\"Visa loggfilen...\" did not bring back the minimised log viewer"

echo "ok ($wm): the pop-up painted during the digits, $cycles minimise/restore cycles"
