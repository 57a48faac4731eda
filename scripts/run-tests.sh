#!/usr/bin/env bash
# Runs the whole test suite with CTest. Starts what the tests need that a user's
# machine has: a PulseAudio server with a null sink, for the sound tests, and a
# Mosquitto broker on a loopback port, for the network tests.
# Arguments after the build folder go to CTest (for example -R to run some tests).
set -euo pipefail
build=${1:-build}
shift || true
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
cleanup() {
  [[ -n ${keepalive_pid:-} ]] && kill "$keepalive_pid" 2>/dev/null || true
  [[ -n ${pulse_pid:-} ]] && kill "$pulse_pid" 2>/dev/null || true
  [[ -n ${mqtt_broker_pid:-} ]] && kill "$mqtt_broker_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if command -v pulseaudio >/dev/null; then
  source "$here/test-sound-server.sh"
  start_test_sound_server "$work"
else
  echo "pulseaudio is not installed: the sound tests will skip"
fi

source "$here/test-mqtt-broker.sh"
if [[ -n $(test_mqtt_broker_program) ]] && command -v mosquitto_pub >/dev/null; then
  start_test_mqtt_broker "$work/mqtt"
  export RINGLOVA_TEST_MQTT_PORT=$mqtt_broker_port RINGLOVA_TEST_MQTT_ACL_PORT=$mqtt_broker_acl_port
  export RINGLOVA_TEST_MQTT_NOSUB_PORT=$mqtt_broker_nosub_port
  if [[ -n $mqtt_broker_tls_port ]]; then
    export RINGLOVA_TEST_MQTTS_PORT=$mqtt_broker_tls_port RINGLOVA_TEST_MQTT_DIR=$work/mqtt
    export RINGLOVA_TEST_MQTTS_CERT_PORT=$mqtt_broker_cert_port RINGLOVA_TEST_MQTTS_WRONGNAME_PORT=$mqtt_broker_wrongname_port
  fi
else
  echo "mosquitto is not installed: the network tests will skip"
fi

# Tests never depend on the caller's locale or display.
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen

cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@"
