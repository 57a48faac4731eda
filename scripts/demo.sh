#!/usr/bin/env bash
# `make demo`: the whole program without a modem. The modem simulator plays the
# modem on COM2 in run/ and the program, started in run/, listens to it; a few
# calls arrive (a named number, an unknown one, a blocked one that is answered
# and hung up, a withheld one), and every number typed here becomes a call.
# Files missing in run/ are created for the demo: listening at start and a
# small name base; the program itself copies in the area-code table and the
# spoken digits from the build tree. Files already there are left as they are.
# Usage: scripts/demo.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
run=$root/run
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
    echo "run/COM2 is in use ($(ls -l COM2 | sed 's/.* COM2/COM2/')); move it away for the demo."
    exit 1
  fi
fi

created=()
crlf() { printf '%s\r\n' "$@"; }
if [[ ! -e ringlova.ini ]]; then
  crlf "[OPTION]" "Port=" "2" "Init=" "AT#CID=4" "Handle =" "NMBR =" "Aktivera=" "1" "Minimera=" "0" \
    $'Bakgrundsf\xe4rg=' "b2" $'Textrutef\xe4rg=' "t1" > ringlova.ini
  created+=("ringlova.ini (listening at start, on COM2)")
fi
if [[ ! -e namnbas.dat ]]; then
  crlf ":0812345678" "Nils Nilsson-Ekbom" "0000000000~0" ":0701234567" $'Telefonf\xf6rs\xe4ljare' "0100000000~0" \
    > namnbas.dat
  created+=("namnbas.dat (two entries; 0701234567 is rejected)")
fi
if ((${#created[@]})); then
  echo "Created in run/ for the demo:"
  printf '  %s\n' "${created[@]}"
fi

sim_pid=
program_pid=
fifo=$(mktemp -u)
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -f "$fifo"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Lines typed here reach the simulator through a FIFO, which takes each as a call.
mkfifo "$fifo"
exec 3<>"$fifo"
"$build/ringlova-modemsim" --log modem-commands.log --delay-ms 3000 \
  0812345678 031123456 0701234567 P < "$fifo" &
sim_pid=$!
for _ in $(seq 100); do [[ -L COM2 ]] && break; sleep 0.05; done
"$build/ringlova" &
program_pid=$!

echo "Calls arrive once the program listens (the red lamp turns green)."
echo "Type a number and Enter for another call (P: withheld); end the program from its menu to stop."
while kill -0 "$program_pid" 2>/dev/null; do
  if IFS= read -r -t 1 line; then
    printf '%s\n' "$line" >&3
  elif (($? < 128)); then
    sleep 1  # no more input (not a terminal): just wait for the program
  fi
done
echo "The modem's commands are in run/modem-commands.log."
