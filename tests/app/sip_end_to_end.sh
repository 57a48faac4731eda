#!/usr/bin/env bash
# The whole program with no modem and a SIP extension, SIPp playing the
# router: the extension registers (digest after a 401); a call from a number
# the name base rejects is answered and hung up (SIPp's scenario wants the 200
# and then a BYE about two seconds later); a call from a named number rings until the caller gives
# up and is never answered. Both are in ringlova.log with their names and
# localities from the shipped area-code table, as modem calls would be.
# Usage: sip_end_to_end.sh <ringlova> <scenario folder>
set -euo pipefail
export LC_ALL=C
program=$(realpath "$1")
scenarios=$(realpath "$2")
command -v sipp > /dev/null || { echo "sipp is not installed"; exit 77; }

source "$(dirname "$0")/../support/program_rig.sh"

fail() {
  rig_report "$*" ringlova.log ringlova-lines.log sipp.out program.out
  exit 1
}
free_port() { python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
sipp_run() { sipp -i 127.0.0.1 -m 1 -timeout 20s -timeout_error -nostdin -cp "$(free_port)" -mp "$(free_port)" "$@" >> sipp.out 2>&1; }

rig_start
cd "$work"
ringlova_ini 0 > ringlova.ini
ringning_ini 1 2 0 1 > ringning.ini
crlf ":0812345678" "Nils Nilsson" "0000000000~0" ":0701234567" $'S\xe4ljare' "0100000000~0" > namnbas.dat
registrar=$(free_port)
extension=$(free_port)
printf 'hemligt\n' > ringlova-sip.pwd
chmod 600 ringlova-sip.pwd
printf '[sip]\nregistrar = 127.0.0.1\nport = %s\nuser = 620\npassword_file = ringlova-sip.pwd\nlocal_port = %s\n' \
  "$registrar" "$extension" > ringlova-lines.ini

sipp_run -sf "$scenarios/registrar.xml" -p "$registrar" &
registrar_pid=$!
pids+=($registrar_pid)
QT_QPA_PLATFORM=offscreen "$program" > program.out 2>&1 &
pids+=($!)
wait "$registrar_pid" || fail "the registration did not go as the router wants"
for _ in $(seq 100); do grep -q 'registrerad som 620' ringlova-lines.log 2>/dev/null && break; sleep 0.05; done
grep -q 'registrerad som 620' ringlova-lines.log || fail "the extension did not say it registered"

keys=(-key identity "X-Identity: none" -key privacy "X-Privacy: none")
sipp_run 127.0.0.1:"$extension" -sf "$scenarios/rejected_invite.xml" -p "$(free_port)" -key from_user 0701234567 ||
  fail "the blocked call was not answered and hung up"
sipp_run 127.0.0.1:"$extension" -sf "$scenarios/cancelled_invite.xml" -p "$(free_port)" -key from_user 0812345678 "${keys[@]}" ||
  fail "the named call did not ring until cancelled"

for _ in $(seq 100); do [[ $(tr -cd '\n' < ringlova.log 2>/dev/null | wc -c) -ge 2 ]] && break; sleep 0.05; done
mapfile -t logged < <(tr -d '\r' < ringlova.log)
(( ${#logged[@]} == 2 )) || fail "expected 2 lines in ringlova.log, got ${#logged[@]}"
[[ ${logged[0]} == "0701234567 "*$'S\xe4ljare'* ]] || fail "the rejected call is logged as '${logged[0]}'"
[[ ${logged[1]} == "0812345678 "*"Nils Nilsson"*"Stockholm"* ]] || fail "the named call is logged as '${logged[1]}'"
grep -q 'hemligt' ringlova-lines.log program.out && fail "the password is in a log"
echo "end to end: registered, one call rejected with 200 and BYE, one rang until cancelled"
