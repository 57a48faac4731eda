#!/usr/bin/env bash
# Screenshots of the running program, to compare with the design by eye: under a
# virtual X display (Xvfb) with trayer as the notification area, the program
# listens to the modem simulator, takes a few calls and is driven through its
# menus with xdotool; imagemagick's import captures the screen. The PNGs go to
# screenshots/ (ignored by git).
# Usage: scripts/screenshots.sh [build-dir]
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
out=$root/screenshots
mkdir -p "$out"

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A display of our own: Xvfb picks a free number and tells it on fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
trayer --edge bottom --align right --widthtype pixel --width 48 --height 24 \
  --transparent false --tint 0xc0c0c0 >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

cd "$work"
crlf() { printf '%s\r\n' "$@"; }
crlf "[OPTION]" "Port=" "2" "Init=" "AT#CID=4" "Handle =" "NMBR =" "Aktivera=" "1" "Minimera=" "0" \
  $'Bakgrundsf\xe4rg=' "b2" $'Textrutef\xe4rg=' "t1" > ringlova.ini
crlf "[OPTIONS2]" "Visa popupp:" "1" "600" "Spela ljud:" "0" $'PLATS F\xd6R UT\xd6KNING' \
  $'\xc4ndra rubriken=' "1" "Ignorera skyddade nummer=" "0" > ringning.ini
crlf ":0812345678" "Nils Nilsson-Ekbom" "0000000000~0" ":0701234567" $'S\xe4ljare AB' "0100000000~0" > namnbas.dat
crlf "08   Stockholm" $'031  G\xf6teborg' "070  Mobiltelefon" > ringlova.ort

"$build/ringlova-modemsim" --log commands.log --delay-ms 1200 0812345678 031123456 0701234567 P \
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
main_window() { xdotool search --sync --onlyvisible --pid "$program" --name '^(Ringlova|Senaste: .*)$' | head -1; }
focus_main() { xdotool windowfocus --sync "$(main_window)" 2>/dev/null || true; sleep 0.3; }
# The tray icon sits in trayer's strip in the bottom right corner.
tray_click() { xdotool mousemove 1010 756 click "$1"; sleep 0.7; }

for _ in $(seq 300); do
  [[ -f ringlova.log ]] && (( $(tr -cd '\n' < ringlova.log | wc -c) >= 4 )) && break
  sleep 0.05
done
shot 01-main-window-with-popup
xdotool mousemove 512 384 click 1  # a click anywhere on the pop-up closes it
shot 02-main-window
tray_click 3
shot 03-tray-menu
key Escape

focus_main; key alt+l l
shot 04-log-viewer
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

# Leave through the tray menu while listening: the confirmation, then "&Ja avsluta".
tray_click 3
key a
shot 10-exit-from-tray-menu
key alt+j
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$program" 2>/dev/null; then echo "the program did not end"; exit 1; fi
rc=0
wait "$program" || rc=$?
echo "the program ended through the tray menu (exit status $rc)"
