#!/usr/bin/env bash
# Runs every benchmark that was built (Google Benchmark executables in bench/).
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)

# The network benchmark measures against a real broker, as the tests do.
source "$here/test-mqtt-broker.sh"
work=$(mktemp -d)
trap 'stop_test_mqtt_broker; rm -rf "$work"' EXIT
if [[ -n $(test_mqtt_broker_program) ]] && command -v mosquitto_pub >/dev/null; then
  start_test_mqtt_broker "$work/mqtt"
  export RINGLOVA_TEST_MQTT_PORT=$mqtt_broker_port
fi
shopt -s nullglob
for b in "$build"/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b"
done
