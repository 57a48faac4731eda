#!/usr/bin/env bash
# The whole program against the modem simulator: in a fresh working directory
# with listening at start, calls in the forms real modems send (a named number,
# one written without blanks, a blocked one in international form beside the
# dialled number, a foreign one with no RING, a withheld one, one reported only
# as the dialled number, one of eight digits) must give their 80-column lines
# in ringlova.log, one per call and none for the form the program cannot read,
# and the modem must receive the initialisation, then "ATA" for the blocked
# call and "ATH" about two seconds after it.
# Usage: end_to_end.sh <ringlova> <ringlova-modemsim>
set -euo pipefail
export LC_ALL=C  # columns are counted in bytes (CP1252)
program=$(realpath "$1")
modemsim=$(realpath "$2")

source "$(dirname "$0")/../support/program_rig.sh"

rig_start
cd "$work"
ringlova_ini > ringlova.ini
ringning_ini 1 2 0 1 > ringning.ini
crlf ":0812345678" "Nils Nilsson" "0000000000~0" ":0701234567" $'S\xe4ljare' "0100000000~0" > namnbas.dat
crlf "08   Stockholm" "070  Mobiltelefon" "00   Utlandet" > ringlova.ort

calls=(0812345678 noblanks:031123456 ddn,name:+46701234567 noring,mesg:+4989123456 first:P
  ddnonly:031123456 ddnfirst:08123456)
"$modemsim" --log commands.log --delay-ms 1200 "${calls[@]}" > modemsim.out 2>&1 &
pids+=($!)
await_com2

QT_QPA_PLATFORM=offscreen "$program" > program.out 2>&1 &
program_pid=$!
pids+=($program_pid)

lines() { [[ -f ringlova.log ]] && tr -cd '\n' < ringlova.log | wc -c || echo 0; }
for _ in $(seq 600); do
  (( $(lines) >= 6 )) && grep -q ' ATH$' commands.log 2>/dev/null && break
  sleep 0.05
done
sleep 0.5  # anything that should not come would come now

# The time and date columns change from run to run; everything else is exact.
mapfile -t logged < <(tr -d '\r' < ringlova.log)
expected=(
  "0812345678   #####   ########   Nils Nilsson          Stockholm                 "
  "0701234567   #####   ########   "$'S\xe4ljare'"               Mobiltelefon              "
  "004989123456 #####   ########   **** Inget namn ****  Utlandet                  "
  "**SKYDDAT**  #####   ########   ** SKYDDAT NUMMER **  "$'******* Ok\xe4nd ort ******* '
  "031123456    #####   ########   **** Inget namn ****  "$'******* Ok\xe4nd ort ******* '
  "08123456     #####   ########   **** Inget namn ****  Stockholm                 "
)
(( ${#logged[@]} == ${#expected[@]} )) || fail "expected ${#expected[@]} lines in ringlova.log, got ${#logged[@]}"
for i in "${!expected[@]}"; do
  line=${logged[$i]}
  (( ${#line} == 80 )) || fail "line $((i + 1)) is ${#line} characters, not 80"
  [[ ${line:13:5} =~ ^[0-9]{2}:[0-9]{2}$ ]] || fail "line $((i + 1)) has no time in columns 14-18"
  [[ ${line:21:8} =~ ^[0-9]{2}-[0-9]{2}-[0-9]{2}$ ]] || fail "line $((i + 1)) has no date in columns 22-29"
  masked="${line:0:13}#####${line:18:3}########${line:29}"
  [[ $masked == "${expected[$i]}" ]] || fail "line $((i + 1)) is '$masked', expected '${expected[$i]}'"
done

# The modem heard the initialisation, the answer to the blocked call, and the
# hang-up two seconds after it; nothing else.
mapfile -t commands < <(cut -d' ' -f3- commands.log)
[[ "${commands[*]}" == "AT#CID=4 ATA ATH" ]] || fail "modem commands: ${commands[*]}"
seconds() { awk -v c="$1" '$3 == c { split($2, t, ":"); print t[1] * 3600 + t[2] * 60 + t[3] }' commands.log; }
gap=$(awk -v a="$(seconds ATA)" -v h="$(seconds ATH)" 'BEGIN { print h - a }')
awk -v g="$gap" 'BEGIN { exit !(g >= 1.5) }' || fail "ATH came ${gap} s after ATA"

# The end of the session (SIGTERM) ends the program as closing its window does.
rm ringlova.pos
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
(( status == 0 )) || fail "the program ended with status $status on SIGTERM"
[[ "$(cat ringlova.pos)" == $'[POSITION]\r\n104\r\n220\r' ]] || fail "ringlova.pos: $(cat -A ringlova.pos)"
echo "end to end: ${#logged[@]} calls logged, modem commands ${commands[*]}, hang-up ${gap} s after the answer"
