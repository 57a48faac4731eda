#!/usr/bin/env bash
# The real publisher as Home Assistant meets it: a call from the modem
# simulator on a line of its own, checked from an outside client (paho): the
# discovery configurations, the v2 message, the event template; the button
# "Spärra senaste samtal" puts the caller into the name base with the reject
# flag; homeassistant = 0 removes the configurations again.
# Usage: home_assistant.sh <ringlova> <ringlova-modemsim> <scripts folder> <tests/net folder>
set -euo pipefail
export LC_ALL=C
program=$(realpath "$1")
modemsim=$(realpath "$2")
source "$3/test-mqtt-broker.sh"
check=$4/home_assistant_check.py
python=$(command -v /usr/bin/python3 || command -v python3)
command -v mosquitto_pub >/dev/null && [[ -n $(test_mqtt_broker_program) ]] || { echo "no mosquitto: skipped"; exit 77; }
"$python" -c 'import paho.mqtt.client' 2>/dev/null || { echo "no paho: skipped"; exit 77; }

source "$(dirname "$0")/../support/program_rig.sh"
rig_start
rig_before_stop() { stop_test_mqtt_broker; }
fail() {
  echo "FAIL: $*"
  cat "$work/ringlova-mqtt.log" 2>/dev/null || true
  cat -A "$work/namnbas.dat" 2>/dev/null || true
  exit 1
}

start_test_mqtt_broker "$work/broker"
port=$mqtt_broker_port
topic=ha-$$
node=ha-pub-$$
cd "$work"
ringlova_ini >ringlova.ini
ringning_ini 1 2 0 1 >ringning.ini
crlf ":0812345678" "Nils Nilsson" "0000000000~0" >namnbas.dat
settings() {
  printf '[mqtt]\nhost = 127.0.0.1\nport = %s\ntopic = %s\nrole = publish\nclient_id = %s\nline = kontoret\nlabel = Kontoret\nhomeassistant = %s\n' \
    "$port" "$topic" "$node" "$1" >ringlova-mqtt.ini
}
settings 1
rig_modemsim 7
QT_QPA_PLATFORM=offscreen "$program" >>program.out 2>&1 &
pid=$!
pids+=($pid)
within 10 grep -q "connected to" ringlova-mqtt.log || fail "the publisher did not connect"
# The call goes to the modem only once the program listens to it.
within 10 listening || fail "the program did not start listening"
echo 031123456 >&7
within 10 test -s ringlova.log || fail "no call logged"
within 10 mosquitto_sub -h 127.0.0.1 -p "$port" -t "$topic/kontoret/last" -C 1 -W 1 >/dev/null || fail "no last call"
"$python" "$check" "$port" "$topic" kontoret "$node" check || fail "what Home Assistant sees"
blocked() { tr -d '\r' <namnbas.dat | grep -A2 '^:031123456$' | tail -1 | grep -q '^.1'; }
within 10 blocked || fail "the button did not block the last caller"
grep -q "blocked the last caller 031123456" ringlova-mqtt.log || fail "the block is not in the log"

# Switched off: the configurations go.
kill -TERM "$pid"
wait "$pid" || true
settings 0
QT_QPA_PLATFORM=offscreen "$program" >>program.out 2>&1 &
pids+=($!)
connected_twice() { (($(grep -c 'connected to' ringlova-mqtt.log) >= 2)); }
within 10 connected_twice || fail "the publisher did not connect again"
sleep 0.5
"$python" "$check" "$port" "$topic" kontoret "$node" gone || fail "configurations kept with homeassistant = 0"
echo "home assistant: discovery, v2 message, template and button checked from paho; removed when switched off"
