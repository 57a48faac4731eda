#!/usr/bin/env bash
# Screenshots of the running program, to compare with the design by eye: on a
# private desktop (Xvfb, openbox framing the windows with their captions, trayer
# as the notification area) and with the digits spoken through a private sound
# server, the program listens to the modem simulator, takes a few calls and is
# driven through its menus with xdotool; imagemagick's import captures the
# screen. The PNGs go to screenshots/ (ignored by git).
# Usage: scripts/screenshots.sh [build-dir]
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
out=$root/screenshots
mkdir -p "$out"
rm -f "$out"/*.png  # no picture left over from an earlier run

work=$(mktemp -d)
pids=()
desktop_pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  stop_test_desktop
  [[ -n ${keepalive_pid:-} ]] && kill "$keepalive_pid" 2>/dev/null || true
  [[ -n ${pulse_pid:-} ]] && kill "$pulse_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

source "$root/scripts/test-desktop.sh"
source "$root/scripts/test-sound-server.sh"
start_test_desktop "$work/desktop" openbox
start_test_sound_server "$work/sound"
mkdir "$work/run"
cd "$work/run"
# The digits as the demo speaks them.
for d in 0 1 2 3 4 5 6 7 8 9; do espeak-ng -v sv -w "$d.wav" "$d"; done
espeak-ng -v sv -w skyddat.wav "skyddat nummer"
crlf() { printf '%s\r\n' "$@"; }
crlf "[OPTION]" "Port=" "2" "Init=" "AT#CID=4" "Handle =" "NMBR =" "Aktivera=" "1" "Minimera=" "0" \
  $'Bakgrundsf\xe4rg=' "b2" $'Textrutef\xe4rg=' "t1" > ringlova.ini
# The pop-up of a call stays 99 seconds, longer than the whole run, so it is
# there until clicked; two digits are what the on-ring dialog's field holds.
crlf "[OPTIONS2]" "Visa popupp:" "1" "99" "Spela ljud:" "1" $'PLATS F\xd6R UT\xd6KNING' \
  $'\xc4ndra rubriken=' "1" "Ignorera skyddade nummer=" "0" > ringning.ini
# Names with Å, Ä and Ö, which the name base window sorts after Z.
crlf ":0812345678" "Nils Nilsson-Ekbom" "0000000000~0" ":0701234567" $'S\xe4ljare AB' "0100000000~0" \
  ":0313456789" $'\xd6rjan \xc5berg' "0000000000~0" ":046987654" $'\xc5sa Lindstr\xf6m' "0000000000~0" \
  ":0905551234" "Zackarias Berg" "0000000000~0" ":0184442211" $'\xc4rla Ek' "0000000000~0" \
  ":0870001122" "Anders Andersson" "0000000000~0" > namnbas.dat
crlf "08   Stockholm" $'031  G\xf6teborg' "070  Mobiltelefon" > ringlova.ort
# Three months of calls before this run, for the log viewer's search and the
# statistics window: most from a few callers, some unknown or withheld, more
# in the evenings than at night.
python3 - <<'PY'
import datetime, random
random.seed(7)
callers = [("0812345678", "Nils Nilsson-Ekbom", "Stockholm", 9), ("0313456789", "\u00d6rjan \u00c5berg", "G\u00f6teborg", 6),
           ("046987654 ", "\u00c5sa Lindstr\u00f6m", "******* Ok\u00e4nd ort *******", 5),
           ("0701234567", "S\u00e4ljare AB", "Mobiltelefon", 4), ("0184442211", "\u00c4rla Ek", "******* Ok\u00e4nd ort *******", 3),
           ("0870001122", "Anders Andersson", "Stockholm", 2), ("0905551234", "Zackarias Berg", "******* Ok\u00e4nd ort *******", 2),
           ("0733334444", "**** Inget namn ****", "Mobiltelefon", 2), ("**SKYDDAT**", "** SKYDDAT NUMMER **",
           "******* Ok\u00e4nd ort *******", 3)]
weights = [c[3] for c in callers]
today = datetime.date.today()
with open("ringlova.log", "wb") as f:
    for back in range(89, 0, -1):
        day = today - datetime.timedelta(days=back)
        for _ in range(random.choice([0, 1, 1, 2, 3, 4])):
            number, name, place, _w = random.choices(callers, weights)[0]
            hour = random.choice([8, 9, 10, 12, 13, 16, 17, 18, 18, 19, 19, 20, 21])
            line = (number.ljust(13) + "%02d:%02d" % (hour, random.randrange(60)) + "   " +
                    day.strftime("%y-%m-%d") + "   " + name.ljust(22)[:22] + place.ljust(26)[:26])
            f.write(line.encode("cp1252") + b"\r\n")
PY
earlier=$(tr -cd '\n' < ringlova.log | wc -c)

"$build/ringlova-modemsim" --log commands.log --delay-ms 1200 0812345678 031123456 0701234567 P 0701234567 \
  > modemsim.out 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -L COM2 ]] && break; sleep 0.05; done
"$build/ringlova" > program.out 2>&1 &
program=$!
pids+=($program)

shot() {
  sleep 0.7
  import -window root "$out/$1.png"
  echo "screenshots/$1.png"
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.5; }
# xdotool's searches match any one condition unless told --all, and read the
# program's UTF-8 titles only in a UTF-8 locale.
search() { LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$program" "$@"; }
main_window() { window '^(Ringlova|Senaste: .*)$'; }
# Makes a window the active one, through the window manager, as a click would.
focus() { timeout 5 xdotool windowactivate --sync "$1" 2>/dev/null || true; sleep 0.3; }
focus_main() { focus "$(main_window)"; }
# The tray icon sits in trayer's strip in the bottom right corner.
tray_click() { xdotool mousemove 1010 756 click "$1"; sleep 0.7; }
# The id of the program's visible window whose title matches the pattern, once
# it is there (at most five seconds). A Swedish letter in a pattern does not
# match itself in xdotool, so the patterns step over them with ".*".
window() {
  desktop_window "$program" "$1" && return 0
  echo "no window with a title like '$1' appeared" >&2
  return 1
}
# Returns once no visible window of the program matches the pattern (at most five seconds).
window_gone() {
  for _ in $(seq 100); do
    search --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  echo "the window '$1' did not close" >&2
  return 1
}
# A click at a point of a window, in the window's own pixels.
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.4; }
# Picks the second name of the name base window's list. The window is made
# active first: its activation fills the list again, which would close a list
# dropped down just before. Then a click drops the list down below the box, with
# rows 15 pixels high, and a click on the second row picks it.
pick_name() { focus "$1"; click_at "$1" 110 70; click_at "$1" 110 103; }

# The first call while its digits are spoken: the pop-up is on the screen with
# its texts, and the call's line is in the list and in ringlova.log, which is
# written before the digits.
window '^Det ringer!$' >/dev/null
shot 00-popup-during-the-digits
# The calls of this run in ringlova.log.
log_lines() { [[ -f ringlova.log ]] && echo $(( $(tr -cd '\n' < ringlova.log | wc -c) - earlier )) || echo 0; }
echo "  (taken with $(log_lines) calls in ringlova.log)"
for _ in $(seq 1200); do
  (( $(log_lines) >= 5 )) && break
  sleep 0.05
done
shot 01-main-window-with-popup
xdotool mousemove 512 384 click 1  # a click anywhere on the pop-up closes it
shot 02-main-window
tray_click 3
shot 03-tray-menu
key Escape
# The tray icon's tip: listening, the last caller.
xdotool mousemove 1000 700; sleep 0.3; xdotool mousemove 1008 754; sleep 0.3; xdotool mousemove 1010 756; sleep 2.5
shot 03a-tray-tip

focus_main; key alt+l l
viewer=$(window '^Ringlova Loggfil')
shot 04-log-viewer
# The search strip: a name typed, newest first; then the statistics window.
key alt+s
xdotool type --delay 30 'nils'
key alt+f
shot 04a-log-viewer-search
key alt+i
statistics=$(window '^Ringlova Statistik$')
shot 04b-statistics
focus "$statistics"; key alt+F4
window_gone '^Ringlova Statistik$'
focus "$viewer"
key alt+f alt+s ctrl+a BackSpace
key alt+o

focus_main; key alt+h o
shot 05-about
key alt+a

focus_main; key alt+f b
shot 06-colour-menu
key Escape Escape Escape

focus_main; key alt+a a
shot 07-exit-confirmation
key alt+n

focus_main; key alt+a m
shot 08-minimised-to-tray
tray_click 1
shot 09-restored

# The settings and on-ring dialogs are offered only while the port is closed:
# Start/Sto&pp > Sto&p first. The two open centred in the same place, so each
# is closed before the next is shown. The dialogs are driven by clicks on their
# buttons, which do not depend on where the keyboard focus went.
focus_main; key alt+p p
focus_main; key alt+i i
settings=$(window '^Inst.*llningar$')
shot 10-settings-dialog
click_at "$settings" 88 88  # &Välj modem...
chooser=$(window '^V.*lj modem$')
shot 10-choose-modem
click_at "$chooser" 10 10
key Escape
window_gone '^V.*lj modem$'
click_at "$settings" 48 253  # &Avbryt
window_gone '^Inst.*llningar$'

focus_main; key alt+i v
onring=$(window '^Vid ringning$')
shot 11-on-ring-dialog
# "Testa &popupp": the pop-up with the sample caller, modal over the dialog.
click_at "$onring" 92 84  # Testa &popupp
popup=$(window '^Det ringer!$')
shot 12-popup-test
click_at "$popup" 180 40
window_gone '^Det ringer!$'
click_at "$onring" 48 308  # &Avbryt
window_gone '^Vid ringning$'

# The name base window with a name picked, then its two dialogs: the add dialog
# with two complaints at once, the change dialog at its own place on the screen.
focus_main; key alt+n n
namebase=$(window '^Namnbas$')
pick_name "$namebase"
click_at "$namebase" 110 70  # the list dropped down again, in its sorted order
shot 13-namebase-window
key Escape
click_at "$namebase" 258 70  # &Ny
add=$(window '^L.*gg till i namnbasen$')
click_at "$add" 70 52
xdotool type --delay 20 '08 12x'
click_at "$add" 90 98
xdotool type --delay 20 'Fel:namn'
click_at "$add" 133 256  # &OK
shot 14-add-dialog-complaints
click_at "$add" 57 256  # &Avbryt
window_gone '^L.*gg till i namnbasen$'
pick_name "$namebase"
click_at "$namebase" 258 98  # &Ändra
change=$(window '^.*ndra i namnbasen$')
shot 15-change-dialog
click_at "$change" 57 256  # &Avbryt
window_gone '^.*ndra i namnbasen$'
focus_main; key alt+n s  # the blocking rules
rules=$(window '^Sp.*rrar$')
shot 18-block-rules-dialog
focus "$rules"; key Escape
window_gone '^Sp.*rrar$'

# Listening again; then a red background and yellow text boxes from the colour
# menus, with the name base window's list dropped down to show its colour.
focus_main; key alt+p s
focus_main; key alt+f b r
focus_main; key alt+f t u
focus_main; key alt+n n
namebase=$(window '^Namnbas$')
click_at "$namebase" 110 70
shot 16-red-background-yellow-text-boxes
key Escape
click_at "$namebase" 256 251  # &Stäng
window_gone '^Namnbas$'

# Leave through the tray menu while listening: the confirmation, then "&Ja avsluta".
tray_click 3
key a
shot 17-exit-from-tray-menu
key alt+j
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$program" 2>/dev/null; then echo "the program did not end"; exit 1; fi
rc=0
wait "$program" || rc=$?
echo "the program ended through the tray menu (exit status $rc)"
