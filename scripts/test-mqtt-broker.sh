# Sourced by run-tests.sh and by the network tests: a private Mosquitto broker
# on a free loopback port, with its own configuration; like an installed broker
# it keeps its sessions and retained messages over a restart.
#   start_test_mqtt_broker DIR [PORT]  starts it (on PORT when given, to start
#                                      one again where it was); sets
#                                      mqtt_broker_pid and mqtt_broker_port
#   stop_test_mqtt_broker              stops it and waits for its end
# The broker's program: /usr/sbin is not on every user's PATH.
test_mqtt_broker_program() {
  command -v mosquitto 2>/dev/null || { [[ -x /usr/sbin/mosquitto ]] && echo /usr/sbin/mosquitto; }
}

start_test_mqtt_broker() {
  local d=$1 wanted=${2:-} port attempt i
  mkdir -p "$d"
  for attempt in $(seq 1 20); do
    port=${wanted:-$((20000 + RANDOM % 40000))}
    # "user": started by root, the broker would otherwise become the user
    # mosquitto, who may not write in the test's folder.
    printf 'listener %s 127.0.0.1\nallow_anonymous true\nuser %s\npersistence true\npersistence_location %s/\nlog_dest file %s\n' \
      "$port" "$(id -un)" "$d" "$d/mosquitto.log" >"$d/mosquitto.conf"
    "$(test_mqtt_broker_program)" -c "$d/mosquitto.conf" >>"$d/mosquitto.out" 2>&1 &
    mqtt_broker_pid=$!
    for i in $(seq 1 50); do
      kill -0 "$mqtt_broker_pid" 2>/dev/null || break
      if mosquitto_pub -h 127.0.0.1 -p "$port" -t ringlova-test/ready -n 2>/dev/null; then
        mqtt_broker_port=$port
        return 0
      fi
      sleep 0.1
    done
    kill "$mqtt_broker_pid" 2>/dev/null || true
    wait "$mqtt_broker_pid" 2>/dev/null || true
    # A port taken by another program: try another (or, for a restart, the same again).
    [[ -n $wanted ]] && sleep 0.5
  done
  echo "the test MQTT broker did not start; see $d/mosquitto.out" >&2
  cat "$d/mosquitto.out" >&2 || true
  return 1
}

stop_test_mqtt_broker() {
  [[ -n ${mqtt_broker_pid:-} ]] || return 0
  kill "$mqtt_broker_pid" 2>/dev/null || true
  wait "$mqtt_broker_pid" 2>/dev/null || true
  mqtt_broker_pid=
}
