#!/usr/bin/env bash
# The whole program against the modem simulator while the modem is pulled out
# and plugged in again several times: after each replug the program must open
# the port again by itself, send the initialisation string, and log the next
# call. Prints how many unplugs were injected and how many calls survived.
# Usage: modem_unplug.sh <ringlova> <ringlova-modemsim> [unplugs]
set -euo pipefail
export LC_ALL=C
program=$(realpath "$1")
modemsim=$(realpath "$2")
unplugs=${3:-4}

source "$(dirname "$0")/../support/program_rig.sh"

rig_start
cd "$work"
ringlova_ini > ringlova.ini
ringning_ini 0 2 0 1 > ringning.ini
crlf "08   Stockholm" > ringlova.ort

rig_modemsim 3
rig_program env QT_QPA_PLATFORM=offscreen

count() { [[ -f $1 ]] && grep -c -- "$2" "$1" || true; }
# Waits up to $3 seconds until file $1 has at least $2 lines matching $4.
await() {
  for _ in $(seq $(($3 * 20))); do
    (( $(count "$1" "$4") >= $2 )) && return 0
    sleep 0.05
  done
  return 1
}

await commands.log 1 10 'AT#CID=4$' || fail "no initialisation string at start"
calls=0
for round in $(seq "$unplugs"); do
  number="08123456$(printf '%02d' "$round")"
  echo "$number" >&3
  calls=$((calls + 1))
  await ringlova.log "$calls" 10 '' || fail "call $calls ($number) not logged"
  echo unplug >&3
  sleep 1
  echo replug >&3
  await commands.log $((round + 1)) 20 'AT#CID=4$' || fail "no initialisation string after replug $round"
done
echo 0812345699 >&3
calls=$((calls + 1))
await ringlova.log "$calls" 10 '' || fail "the call after the last replug was not logged"

logged=$(count ringlova.log '')
inits=$(count commands.log 'AT#CID=4$')
echo "unplugs injected: $unplugs; initialisations sent: $inits; calls logged: $logged of $calls"
(( logged == calls )) || fail "calls lost"
(( inits == unplugs + 1 )) || fail "expected $((unplugs + 1)) initialisations"
echo PASS
