#!/usr/bin/env bash
# The whole program with the search string "NMBR=", for modems that write
# their lines without blanks: calls in that form, with a blank after the "="
# and beside a dialled number are logged, the blocked one is answered, and the
# form with blanks around the "=" gives no call.
# Usage: search_string_end_to_end.sh <ringlova> <ringlova-modemsim>
set -euo pipefail
export LC_ALL=C
program=$(realpath "$1")
modemsim=$(realpath "$2")

source "$(dirname "$0")/../support/program_rig.sh"

rig_start
cd "$work"
ringlova_ini | sed $'7s/^NMBR =\r$/NMBR=\r/' > ringlova.ini
grep -q $'^NMBR=\r$' ringlova.ini || fail "no NMBR= in ringlova.ini"
ringning_ini 1 2 0 1 > ringning.ini
crlf ":0812345678" "Nils Nilsson" "0000000000~0" ":0701234567" $'S\xe4ljare' "0100000000~0" > namnbas.dat
crlf "08   Stockholm" "070  Mobiltelefon" > ringlova.ort

# The blanked form goes second: it must give nothing, and the calls after it still come.
calls=(noblanks:0812345678 plain:031123456 noblanks,ddn:+46701234567 noblanks,noring:P)
"$modemsim" --log commands.log --delay-ms 1000 "${calls[@]}" > modemsim.out 2>&1 &
pids+=($!)
await_com2
QT_QPA_PLATFORM=offscreen "$program" > program.out 2>&1 &
pids+=($!)

lines() { [[ -f ringlova.log ]] && tr -cd '\n' < ringlova.log | wc -c || echo 0; }
for _ in $(seq 400); do
  (( $(lines) >= 3 )) && grep -q ' ATH$' commands.log 2>/dev/null && break
  sleep 0.05
done
sleep 1.5  # the last call's pieces, and anything that should not come

mapfile -t numbers < <(tr -d '\r' < ringlova.log | cut -c1-13)
expected=("0812345678   " "0701234567   " "**SKYDDAT**  ")
[[ "${numbers[*]}" == "${expected[*]}" ]] || fail "calls logged: '${numbers[*]}', expected '${expected[*]}'"
mapfile -t commands < <(cut -d' ' -f3- commands.log)
[[ "${commands[*]}" == "AT#CID=4 ATA ATH" ]] || fail "modem commands: ${commands[*]}"
echo "search string NMBR=: ${#numbers[@]} calls logged from the form without blanks"
