#!/usr/bin/env bash
# The real program while the digits of a call play through the sound server,
# with digit sounds far longer than the hang-up's two seconds:
#  - a blocked call's "ATH" comes while its digits still play, two seconds
#    after "ATA" (the timer is not held up by the sound);
#  - the call's line is in ringlova.log while its digits play;
#  - a second call during the digits is taken at once (its line is logged
#    while a number is still being spoken), and cuts the first one's digits off;
#  - the program killed while the digits play has lost no line;
#  - with a sound device that never takes the sound (a sink that does not
#    drain), the hang-up, the next call's answer and the program's end still
#    come: nothing waits for the sound.
# Skips (77) without the test sound server of run-tests.sh.
# Usage: digits_end_to_end.sh <ringlova> <ringlova-modemsim>
set -euo pipefail
export LC_ALL=C
program=$(realpath "$1")
modemsim=$(realpath "$2")

if [[ -z ${PULSE_SERVER:-} ]]; then echo "no test sound server (run through scripts/run-tests.sh)"; exit 77; fi
command -v sox >/dev/null || { echo "sox is not installed"; exit 77; }
command -v pactl >/dev/null || { echo "pactl is not installed"; exit 77; }

source "$(dirname "$0")/../support/program_rig.sh"
rig_start
cd "$work"

# 0.8 s a digit: a ten-digit number speaks for eight seconds.
for d in 0 1 2 3 4 5 6 7 8 9; do sox -n -r 22050 -c 1 -b 16 "$d.wav" synth 0.8 sine $((400 + d * 40)) 2>/dev/null; done
ringlova_ini > ringlova.ini
ringning_ini 0 5 1 0 > ringning.ini
crlf ":0812345678" "Nils Nilsson" "0100000000~0" > namnbas.dat
crlf "08   Stockholm                 " > ringlova.ort

rig_modemsim 5
rig_program

playing() { sound_playing "$program_pid"; }
log_lines() { [[ -f ringlova.log ]] && tr -cd '\n' < ringlova.log | wc -c || echo 0; }
await() {  # what, then a command that says when it has come
  local what=$1
  shift
  for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
  fail "$what did not come"
}
heard() { grep -q " $1\$" commands.log 2>/dev/null; }
heard_times() { (( $(grep -c " $1\$" commands.log 2>/dev/null) >= $2 )); }
logged() { (( $(log_lines) >= $1 )); }

await "the initialisation string" heard 'AT#CID=4'
echo 0812345678 >&5
await "the answer to the blocked call" heard ATA
await "its line in ringlova.log" logged 1
playing || fail "the blocked call's digits do not play after its line is logged"
await "the hang-up" heard ATH
playing || fail "ATH came only once the digits had ended"
seconds() { awk -v c="$1" '$3 == c { split($2, t, ":"); print t[1] * 3600 + t[2] * 60 + t[3] }' commands.log; }
gap=$(awk -v a="$(seconds ATA)" -v h="$(seconds ATH)" 'BEGIN { print h - a }')
awk -v g="$gap" 'BEGIN { exit !(g >= 1.5) }' || fail "ATH came ${gap} s after ATA"

# The second call, while the first one's digits still have seconds to go. Its
# digits (0, 9, 5) share only the 0 and the 5 with the first number's.
echo 0955555555 >&5
await "the second call's line" logged 2
playing || fail "the second call was taken only once the first call's digits had ended"
sleep 0.2
heard_files=()
for _ in $(seq 40); do
  mapfile -t -O "${#heard_files[@]}" heard_files < <(sound_files "$program_pid")
  sleep 0.05
done
played=" ${heard_files[*]} "
[[ $played == *" 9.wav "* ]] || fail "the second call's digits did not play: ${heard_files[*]}"
for d in 1 2 3 4 6 7 8; do
  [[ $played != *" $d.wav "* ]] || fail "the first call's digits played on after the second call: ${heard_files[*]}"
done
playing || fail "the second call's digits had ended before the kill"
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null || true
mapfile -t logged_lines < <(tr -d '\r' < ringlova.log)
(( ${#logged_lines[@]} == 2 )) || fail "after the kill ringlova.log holds ${#logged_lines[@]} lines"
[[ ${logged_lines[0]} == 0812345678* && ${logged_lines[1]} == 0955555555* ]] || fail "the logged calls are not the two calls"

# A sink whose device takes nothing: the program's sound never ends.
stalled=ringlova_stalled_$$
stall_module=$(pactl load-module module-pipe-sink file="$work/stalled.fifo" sink_name="$stalled")
rig_after_stop() { pactl unload-module "$stall_module" 2>/dev/null || true; }
PULSE_SINK=$stalled "$program" > program-stalled.out 2>&1 &
program_pid=$!
pids+=($program_pid)
await "the initialisation string again" heard_times 'AT#CID=4' 2
echo 0812345678 >&5
await "the answer with a stalled sound device" heard_times ATA 2
await "the hang-up with a stalled sound device" heard_times ATH 2
echo 0812345678 >&5
await "the next call's answer while the sound hangs" heard_times ATA 3
await "the next call's hang-up while the sound hangs" heard_times ATH 3
kill -TERM "$program_pid"
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
await "the end of the program while the sound hangs" ended
echo "digits end to end: hang-up ${gap} s after the answer while the digits played; both calls logged before the kill; a stalled sound device held up nothing"
