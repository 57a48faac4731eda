#!/usr/bin/env bash
# `ringlova --check-modem` against the modem simulator's families on
# pseudo-terminals, and against the ports that go wrong: one the user may not
# open, one that another Ringlova holds, one that never answers, an ordinary
# file and a device that does not exist. Each must say what it found, end
# with "Init=<command>" and status 0 only when a command was accepted.
# Usage: check_modem.sh <ringlova> <ringlova-modemsim> <as_other_user.sh>
set -euo pipefail
export LC_ALL=C.UTF-8
program=$(realpath "$1")
modemsim=$(realpath "$2")
as_other_user=$(realpath "$3")

source "$(dirname "$0")/../support/program_rig.sh"

fail() {
  rig_report "$*" check.out modemsim.out program.out
  exit 1
}

rig_start
cd "$work"
chmod 755 "$work"  # the check may run as nobody, who must reach the links

# The check on port $1 (and any further arguments); its output in check.out,
# its status in $status.
check() {
  status=0
  "$program" "--check-modem=$1" > check.out 2>&1 || status=$?
}
expect_status() { (( status == $1 )) || fail "status $status, expected $1"; }
expect_line() { grep -qF -- "$1" check.out || fail "no line with '$1'"; }
expect_last() { [[ $(tail -n 1 check.out) == "$1" ]] || fail "last line is '$(tail -n 1 check.out)', not '$1'"; }

# The simulator as COM3, answering as the family; $sim is its pid.
simulate() {
  rm -f COM3
  "$modemsim" --family "$1" --link COM3 > modemsim.out 2>&1 &
  sim=$!
  pids+=($sim)
  for _ in $(seq 100); do [[ -L COM3 ]] && break; sleep 0.05; done
  [[ -L COM3 ]] || fail "the simulator made no COM3"
}
unsimulate() { kill "$sim"; wait "$sim" 2>/dev/null || true; }

# Each family: what it is, which command it takes.
simulate vcid
check 3
expect_status 0
expect_line "Port: COM3 (länk till /dev/pts/"
expect_line "Modemet svarar på AT."
expect_line "Tillverkare (AT+GMI): ROSTMODEM AB"
expect_line "Modell (AT+GMM): RM-56 USB"
expect_line "Landsinställning (AT+GCI?): B5, inte Sverige (A5)."
expect_line "Modemet kan ställas på Sverige"
expect_line "syns först vid ett samtal"
expect_last "Init=AT+VCID=1"
# The port was given back, settings and all: the check can run again at once.
check COM3
expect_status 0
unsimulate

simulate cid
check 3
expect_status 0
expect_line "Landsinställning (AT+GCI?): A5, Sverige."
expect_line "AT+VCID=1: ERROR"
expect_last "Init=AT#CID=1"
# The port of ringlova.ini when none is named.
ringlova_ini 0 | sed $'3s/^2\r$/3\r/' > ringlova.ini
status=0
"$program" --check-modem > check.out 2>&1 || status=$?
expect_status 0
expect_last "Init=AT#CID=1"
rm ringlova.ini
unsimulate

simulate echo
check 3
expect_status 0
expect_line "Modemet upprepar kommandona (eko, E1)"
expect_line "Identitet (ATI): EKOTEL EK-1"
expect_line "AT#CID=1: ERROR"
expect_last "Init=AT%CCID=1"
unsimulate

# ModemManager running beside the modem is named, with the rule that keeps it away.
cp "$(command -v sleep)" ModemManager
./ModemManager 60 &
manager=$!
pids+=($manager)
simulate vcid
check 3
expect_status 0
expect_line "ModemManager körs (pid $manager) och kan ta modemet: håll det borta med udev-regeln /usr/share/doc/ringlova/examples/60-ringlova-modem.rules."
kill "$manager"
wait "$manager" 2>/dev/null || true
unsimulate

# A modem that answers nothing: named, and the next port suggested.
simulate silent
check 3
expect_status 4
expect_line "Inget svar på AT från COM3 (länk till /dev/pts/"
expect_line "Prova nästa port: "
grep -q '^Init=' check.out && fail "an Init line for a modem that never answered"
unsimulate

# A port the user may not open: the group to join, and to log in again.
simulate vcid
chmod 000 "$(readlink COM3)"
status=0
"$as_other_user" "$program" --check-modem=3 > check.out 2>&1 || status=$?
expect_status 3
expect_line "du får inte använda porten. Serieportar är till för gruppen dialout: sudo adduser "
expect_line " dialout, och logga sedan in igen"
unsimulate

# A port that another Ringlova holds while it listens.
simulate vcid
ringlova_ini 1 | sed $'3s/^2\r$/3\r/' > ringlova.ini
QT_QPA_PLATFORM=offscreen "$program" > program.out 2>&1 &
program_pid=$!
pids+=($program_pid)
for _ in $(seq 200); do grep -q 'AT#CID=4' modemsim.out && break; sleep 0.05; done
grep -q 'AT#CID=4' modemsim.out || fail "the program did not start listening on COM3"
check 3
expect_status 3
expect_line "porten används av Ringlova (pid $program_pid): Ringlova körs redan."
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
rm -f ringlova.ini
unsimulate

# Not a serial port, and no port at all.
printf 'text\n' > notaport
check "$work/notaport"
expect_status 3
expect_line "det är ingen serieport utan en vanlig fil."
check /dev/null
expect_status 3
expect_line "Kan inte öppna /dev/null: det är ingen serieport."
check /dev/nonexistent-modem
expect_status 3
expect_line "Kan inte öppna /dev/nonexistent-modem: porten finns inte."

# A PORT that is no port at all is refused on the command line.
status=0
"$program" --check-modem= > check.out 2>&1 || status=$?
expect_status 2
status=0
"$program" --check-modem 3 > check.out 2>&1 || status=$?
expect_status 2
expect_line "okänt argument: 3"
echo "check-modem: every family, a port not allowed, one held, one silent, a file and a missing device"
