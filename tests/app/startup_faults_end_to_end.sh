#!/usr/bin/env bash
# The real program started on a full disk, against the modem simulator: a
# file-size limit (RLIMIT_FSIZE, SIGXFSZ ignored) that no shipped sound or
# area-code table fits under, and a ringlova.pos that cannot be written. The
# start must not wait for anyone: the errors go to standard error (and one
# notice), the modem gets its initialisation string, and a call is logged.
# Usage: startup_faults_end_to_end.sh <ringlova> <ringlova-modemsim>
set -euo pipefail
export LC_ALL=C QT_QPA_PLATFORM=offscreen
program=$(realpath "$1")  # beside share/ringlova/, the shipped defaults
modemsim=$(realpath "$2")
trap '' XFSZ  # inherited: a write past the limit fails with EFBIG instead of killing
source "$(dirname "$0")/../support/program_rig.sh"

rig_start
cd "$work"
fail() {
  rig_report "$*" ringlova.log commands.log modemsim.out program.out
  exit 1
}

ringlova_ini > ringlova.ini
ringning_ini 1 2 0 1 > ringning.ini
crlf ":0812345678" "Nils Nilsson" "0000000000~0" > namnbas.dat
ln -s borta/ringlova.pos ringlova.pos  # into a folder that is not there
rig_modemsim 3
# 8 KiB: the settings, the log and the name base fit; no shipped file does.
rig_program prlimit --fsize=8192:8192

wait_until "the initialisation string" listening
echo 0812345678 >&3
wait_until "the call in the log" grep -q '^0812345678 .*Nils Nilsson' ringlova.log

shipped=$(ls "$(dirname "$program")/share/ringlova" | wc -l)
copies=$(grep -c '^ringlova: kan inte .*File too large' program.out || true)
((copies == shipped)) || fail "$copies of $shipped failed copies on standard error"
grep -q '^ringlova: kan inte .*ringlova.pos' program.out || fail "the position file's error is not on standard error"
for name in 0.wav skyddat.wav ringlova.ort; do [[ ! -s $name ]] || fail "$name was copied in past the limit"; done
echo "a start on a full disk: $copies copies and ringlova.pos failed, the modem set up and a call logged"
