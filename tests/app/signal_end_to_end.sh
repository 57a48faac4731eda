#!/usr/bin/env bash
# The real program ended by a signal, as a desktop's log-off (SIGTERM), a
# closed terminal (SIGHUP) and Ctrl+C in the terminal (SIGINT) end it: each
# time it saves ringlova.pos, says goodbye to the broker (a clean disconnect,
# so the broker does not have to send its last will) and ends with status 0.
# Usage: signal_end_to_end.sh <ringlova> <ringlova-modemsim> <scripts folder>
set -euo pipefail
export LC_ALL=C QT_QPA_PLATFORM=offscreen
program=$(realpath "$1")
modemsim=$(realpath "$2")
source "$3/test-mqtt-broker.sh"
source "$(dirname "$0")/../support/program_rig.sh"

rig_start
broker=
if command -v mosquitto_pub >/dev/null && [[ -n $(test_mqtt_broker_program) ]]; then
  start_test_mqtt_broker "$work/broker"
  broker=$mqtt_broker_port
fi
rig_after_stop() { stop_test_mqtt_broker; }


for signal in INT TERM HUP; do
  mkdir "$work/$signal" && cd "$work/$signal"
  ringlova_ini > ringlova.ini
  ringning_ini 0 2 0 0 > ringning.ini
  client=signal-$signal-$$
  [[ -n $broker ]] && printf '[mqtt]\nhost = 127.0.0.1\nport = %s\ntopic = %s\nclient_id = %s\n' \
    "$broker" "$client" "$client" > ringlova-mqtt.ini
  "$modemsim" --log commands.log > modemsim.out 2>&1 &
  pids+=($!)
  await_com2
  "$program" > program.out 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  wait_until "the program listening" listening
  [[ -n $broker ]] && wait_until "the program on the broker" grep -q "connected to" ringlova-mqtt.log
  rm ringlova.pos  # written at the start: it must be written again at the end

  kill -s "$signal" "$program_pid"
  status=0
  wait "$program_pid" || status=$?
  ((status == 0)) || fail "SIG$signal ended the program with status $status"
  [[ $(cat ringlova.pos 2>/dev/null) == $'[POSITION]\r\n104\r\n220\r' ]] || fail "SIG$signal: ringlova.pos was not saved"
  if [[ -n $broker ]]; then
    grep -q "Client $client disconnected\." "$work/broker/mosquitto.log" ||
      fail "SIG$signal: no goodbye to the broker: $(grep "$client" "$work/broker/mosquitto.log")"
    status_message=$(mosquitto_sub -h 127.0.0.1 -p "$broker" -t "$client/status" -C 1 -W 5)
    [[ $status_message == offline ]] || fail "SIG$signal: the status is '$status_message', not offline"
  fi
done
echo "SIGINT, SIGTERM and SIGHUP: position saved${broker:+, goodbye to the broker}, status 0"
