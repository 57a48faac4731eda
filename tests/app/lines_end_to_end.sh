#!/usr/bin/env bash
# The whole program with no modem at all ("Aktivera=0") and a router's call
# monitor (the router simulator on loopback): each RING becomes a call with
# the name from the name base and the locality from the shipped area-code
# table, in ringlova.log, the way a modem call is; a caller to reject is still
# shown and logged (a call monitor cannot answer, which the lines' log says);
# a call typed into the simulator while the program runs comes as well.
# Usage: lines_end_to_end.sh <ringlova> <ringlova-routersim>
set -euo pipefail
export LC_ALL=C
program=$(realpath "$1")
routersim=$(realpath "$2")

source "$(dirname "$0")/../support/program_rig.sh"

fail() {
  rig_report "$*" ringlova.log ringlova-lines.log routersim.out program.out
  exit 1
}

rig_start
cd "$work"
ringlova_ini 0 > ringlova.ini
ringning_ini 1 2 0 1 > ringning.ini
crlf ":0812345678" "Nils Nilsson" "0000000000~0" ":0701234567" $'S\xe4ljare' "0100000000~0" > namnbas.dat

mkfifo typed
"$routersim" --port 0 --first-delay-ms 300 --delay-ms 300 0812345678 +46701234567 P < typed > routersim.out 2>&1 &
pids+=($!)
exec 3> typed
rig_before_stop() { exec 3>&-; }
for _ in $(seq 100); do grep -q '^port ' routersim.out 2>/dev/null && break; sleep 0.05; done
port=$(awk '/^port / { print $2; exit }' routersim.out)
[[ -n $port ]] || fail "the router simulator said no port"
printf '[callmonitor]\nhost = 127.0.0.1\nport = %s\nlabel = Routern\n' "$port" > ringlova-lines.ini

QT_QPA_PLATFORM=offscreen "$program" > program.out 2>&1 &
program_pid=$!
pids+=($program_pid)

lines() { [[ -f ringlova.log ]] && tr -cd '\n' < ringlova.log | wc -c || echo 0; }
await_lines() {
  for _ in $(seq 400); do (( $(lines) >= $1 )) && return 0; sleep 0.05; done
  fail "expected $1 lines in ringlova.log, got $(lines)"
}
await_lines 3
printf '031123456\n' >&3
await_lines 4
sleep 0.3

mapfile -t logged < <(tr -d '\r' < ringlova.log)
expected=(
  "0812345678   #####   ########   Nils Nilsson          Stockholm                 "
  "0701234567   #####   ########   "$'S\xe4ljare'"               "
  "**SKYDDAT**  #####   ########   ** SKYDDAT NUMMER **  "
  "031123456    #####   ########   **** Inget namn ****  "$'G\xf6teborg'
)
(( ${#logged[@]} == ${#expected[@]} )) || fail "expected ${#expected[@]} lines in ringlova.log, got ${#logged[@]}"
for i in "${!expected[@]}"; do
  line=${logged[$i]}
  (( ${#line} == 80 )) || fail "line $((i + 1)) is ${#line} characters, not 80"
  masked="${line:0:13}#####${line:18:3}########${line:29}"
  [[ $masked == "${expected[$i]}"* ]] || fail "line $((i + 1)) is '$masked', expected '${expected[$i]}...'"
done
grep -q 'Routern: ansluten till 127.0.0.1' ringlova-lines.log || fail "the lines' log does not say it connected"
grep -q 'cannot answer' ringlova-lines.log || fail "the blocked caller's call was not said to be unrejectable"
[[ ! -e COM2 ]] || fail "a modem port was made"

echo "end to end: ${#logged[@]} router calls logged with no modem"
