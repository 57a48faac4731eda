#!/usr/bin/env bash
# Two real programs and a real broker: one publishes the calls of its modem, one
# (with a modem of its own that it must never touch) shows them. Calls made
# while the broker is stopped, and while the publisher is restarted, arrive
# afterwards in order; hostile messages to the display are dropped or made
# safe and every line it logs has 80 columns.
# Usage: end_to_end.sh <ringlova> <ringlova-modemsim> <scripts folder>
# (KEEP_WORK=1 keeps the programs' folders and the broker's log for a look afterwards.)
set -euo pipefail
shopt -s extglob
export LC_ALL=C  # columns are counted in bytes (CP1252)
export TZ=UTC0   # a received time is shown in the display's zone: here UTC
program=$(realpath "$1")
modemsim=$(realpath "$2")
source "$3/test-mqtt-broker.sh"
command -v mosquitto_pub >/dev/null && [[ -n $(test_mqtt_broker_program) ]] || { echo "no mosquitto: skipped"; exit 77; }

source "$(dirname "$0")/../support/program_rig.sh"
rig_start
rig_before_stop() { stop_test_mqtt_broker; }

fail() {
  echo "FAIL: $*"
  for side in pub disp; do
    echo "--- $side/ringlova.log"; cat -A "$work/$side/ringlova.log" 2>/dev/null || true
    echo "--- $side/ringlova-mqtt.log"; cat "$work/$side/ringlova-mqtt.log" 2>/dev/null || true
    echo "--- $side/commands.log"; cat "$work/$side/commands.log" 2>/dev/null || true
    echo "--- $side/program.out"; cat "$work/$side/program.out" 2>/dev/null || true
  done
  exit 1
}

lines() { [[ -f $1 ]] && tr -cd '\n' <"$1" | wc -c || echo 0; }
has_lines() { (($(lines "$1") >= $2)); }
connections() {
  local n
  n=$(grep -c "connected to" "$1/ringlova-mqtt.log" 2>/dev/null) || true
  echo "${n:-0}"
}
connected_again() { (($(connections "$1") >= $2)); }

start_test_mqtt_broker "$work/broker"
port=$mqtt_broker_port
topic=e2e-$$

setup() {
  local side=$1 role=$2
  mkdir -p "$work/$side"
  cd "$work/$side"
  ringlova_ini >ringlova.ini
  ringning_ini 1 2 0 1 >ringning.ini
  printf '[mqtt]\nhost = 127.0.0.1\nport = %s\ntopic = %s\nrole = %s\nclient_id = e2e-%s-%s\n' \
    "$port" "$topic" "$role" "$side" "$$" >ringlova-mqtt.ini
}
start_program() {
  cd "$work/$1"
  QT_QPA_PLATFORM=offscreen "$program" >>program.out 2>&1 &
  pids+=($!)
  eval "$1_pid=$!"
}

setup pub publish
crlf ":0812345678" "Nils Nilsson" "0000000000~0" ":0701234567" $'S\xe4ljare' "0100000000~0" >namnbas.dat
crlf "08   Stockholm" "070  Mobiltelefon" >ringlova.ort
rig_modemsim 7
setup disp display
# The display's own modem: it must never hear a command.
"$modemsim" --log commands.log >modemsim.out 2>&1 &
pids+=($!)
within 5 test -L "$work/pub/COM2" || fail "no COM2 for the publisher"
within 5 test -L "$work/disp/COM2" || fail "no COM2 for the display"

start_program disp
within 10 connected_again "$work/disp" 1 || fail "the display did not connect"
start_program pub
within 10 connected_again "$work/pub" 1 || fail "the publisher did not connect"
within 10 grep -q 'AT#CID=4' "$work/pub/commands.log" || fail "the publisher's modem got no initialisation"

call() { echo "$1" >&7; }
disp_log=$work/disp/ringlova.log
pub_log=$work/pub/ringlova.log

# 1. A call with everything up.
call 0812345678
within 10 has_lines "$disp_log" 1 || fail "the first call did not reach the display"

# 2. The broker stops; two calls; it starts again where it was.
stop_test_mqtt_broker
call 031123456
within 10 has_lines "$pub_log" 2 || fail "the publisher did not log the second call"
call 0701234567
within 10 has_lines "$pub_log" 3 || fail "the publisher did not log the third call"
grep -q ' ATA$' "$work/pub/commands.log" || fail "the blocked call was not answered with the broker away"
queued() { (($(lines "$work/pub/ringlova-mqtt.queue") == $1)); }
within 5 queued 2 || fail "the publisher does not keep the 2 calls it could not send"
start_test_mqtt_broker "$work/broker" "$port"
within 30 has_lines "$disp_log" 3 || fail "the calls made while the broker was away did not arrive"

# 3. The broker stops again; a call; the publisher restarts; the broker returns.
stop_test_mqtt_broker
call P
within 10 has_lines "$pub_log" 4 || fail "the publisher did not log the fourth call"
kill -TERM "$pub_pid"
wait "$pub_pid" || true
queued 1 || fail "the call waiting at the end is not in the queue file"
seen=$(connections "$work/pub")
start_program pub
start_test_mqtt_broker "$work/broker" "$port"
within 30 connected_again "$work/pub" $((seen + 1)) || fail "the restarted publisher did not connect"
within 30 has_lines "$disp_log" 4 || fail "the call kept over the restart did not arrive"
sleep 1  # a duplicate would come now
(($(lines "$disp_log") == 4)) || fail "the display logged $(lines "$disp_log") lines for 4 calls"

# The display logged exactly the publisher's lines, in order.
cmp -s "$pub_log" "$disp_log" || fail "the display's log differs from the publisher's"
[[ $(wc -c <"$work/pub/ringlova-mqtt.queue") == 0 ]] || fail "the queue file is not empty after delivery"

# The last call is retained, and the publisher says it is online.
last=$(mosquitto_sub -h 127.0.0.1 -p "$port" -t "$topic/last" -C 1 -W 5)
[[ $last == *'"number":"**SKYDDAT**"'*'"withheld":true'* ]] || fail "retained last call: $last"
[[ $last == *'"version":2'*'"number_clean":""'*'"withheld_reason":"'@(private|unavailable)'"'* ]] ||
  fail "the retained last call is no v2 message: $last"
[[ $(mosquitto_sub -h 127.0.0.1 -p "$port" -t "$topic/status" -C 1 -W 5) == online ]] || fail "status is not online"

# 4. Hostile messages to the display, then a good one.
hostile() { mosquitto_pub -h 127.0.0.1 -p "$port" -t "$topic/call" -q 1 "$@"; }
good='"time":"2026-12-22T14:05:00+01:00","rejected":false,"withheld":false'
hostile -m 'not json'
hostile -m '{"number":812345678,'"$good"'}'
hostile -m '{"number":"0812345678","time":"yesterday"}'
hostile -m '{"number":"'"$(printf '1%.0s' $(seq 500))"'",'"$good"'}'
head -c 1048576 /dev/zero | tr '\0' 'x' >"$work/big"
hostile -f "$work/big"
hostile -m '{"number":"0812345678","name":"Rad\r\nbrytning \u2603 Sn\u00f6gubbe",'"$good"'}'
hostile -m '{"number":"044812736","name":"Ringlova","locality":"Solna","time":"2026-12-22T14:06:00Z"}'
within 10 has_lines "$disp_log" 6 || fail "the messages after the hostile ones did not arrive"
mapfile -t logged < <(tr -d '\r' <"$disp_log")
for line in "${logged[@]}"; do (( ${#line} == 80 )) || fail "a display line is ${#line} columns: '$line'"; done
# 14:05:00+01:00 is 13:05 in UTC; 14:06:00Z is 14:06.
[[ ${logged[4]} == "0812345678   13:05   26-12-22   Rad  brytning ? Sn"$'\xf6'"gu"* ]] \
  || fail "the name with line ends was not made safe: '${logged[4]}'"
[[ ${logged[5]} == "044812736    14:06   26-12-22   Ringlova              Solna"* ]] || fail "last line: '${logged[5]}'"
(($(grep -c 'dropped' "$work/disp/ringlova-mqtt.log") == 5)) || fail "the diagnostic log does not name the 5 dropped messages"
grep -q 'made blanks' "$work/disp/ringlova-mqtt.log" || fail "the diagnostic log does not say the name was made safe"
kill -0 "$disp_pid" || fail "the display ended"

# The display never opened its port or sent a modem command.
[[ ! -s $work/disp/commands.log ]] || fail "the display's modem heard: $(cat "$work/disp/commands.log")"

# 5. The publisher's end says offline.
kill -TERM "$pub_pid"
wait "$pub_pid" || true
[[ $(mosquitto_sub -h 127.0.0.1 -p "$port" -t "$topic/status" -C 1 -W 5) == offline ]] || fail "status is not offline at the end"
echo "network end to end: 4 calls through a broker restart and a publisher restart, in order; 5 hostile messages dropped"
