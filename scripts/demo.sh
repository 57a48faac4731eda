#!/usr/bin/env bash
# `make demo`: the whole program without a modem. The modem simulator plays the
# modem on COM2 in run/demo/ and the program, started there, listens to it; a
# few calls arrive (a named number, an unknown one, a blocked one that is
# answered and hung up, a withheld one), and every number typed here becomes a
# call. run/demo/ is the demo's own folder, apart from run/ of `make run`: its
# settings and name base are written afresh at every start (listening at start
# on COM2, the pop-up and the digits on, the blocked number in the name base),
# so that the demo shows the same whatever was done before, and the user's
# files are never touched. The program copies in the area-code table and the
# spoken digits from the build tree; the demo's call log is kept.
# Usage: scripts/demo.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
# RINGLOVA_DEMO_DIR: another folder for the demo (the tests use their own).
run=${RINGLOVA_DEMO_DIR:-$root/run/demo}
mkdir -p "$run"
cd "$run"

if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  echo "make demo needs a desktop (DISPLAY is not set)."
  exit 1
fi
# COM2 may be a link to a real modem: never replace that.
if [[ -e COM2 || -L COM2 ]]; then
  target=$(readlink COM2 || true)
  if [[ ! -L COM2 || ( -e COM2 && $target != /dev/pts/* ) ]]; then
    echo "run/demo/COM2 is in use ($(ls -l COM2 | sed 's/.* COM2/COM2/')); move it away for the demo."
    exit 1
  fi
fi

source "$root/scripts/demo-rig.sh"
crlf "[OPTION]" "Port=" "2" "Init=" "AT#CID=4" "Handle =" "NMBR =" "Aktivera=" "1" "Minimera=" "0" \
  $'Bakgrundsf\xe4rg=' "b2" $'Textrutef\xe4rg=' "t1" > ringlova.ini
crlf "[OPTIONS2]" "Visa popupp:" "1" "5" "Spela ljud:" "1" $'PLATS F\xd6R UT\xd6KNING' \
  $'\xc4ndra rubriken=' "1" "Ignorera skyddade nummer=" "0" > ringning.ini
demo_name_base > namnbas.dat
echo "The demo works in run/demo/ (listening at start on COM2; 0701234567 is rejected)."

"$build/ringlova-modemsim" --log modem-commands.log --delay-ms 3000 \
  0812345678 031123456 0701234567 P < "$fifo" &
sim_pid=$!
for _ in $(seq 100); do [[ -L COM2 ]] && break; sleep 0.05; done
demo_run_program "Calls arrive once the program listens (the red lamp turns green)."
echo "The modem's commands are in run/demo/modem-commands.log."
