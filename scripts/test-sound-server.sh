# Sourced by run-tests.sh: a private PulseAudio server with a null sink, so the
# sound tests play through a real server on any machine, with or without a sound
# card. Sets PULSE_SERVER for the tests and RINGLOVA_TEST_SINK for the recorder.
start_test_sound_server() {
  local d=$1
  mkdir -p "$d/home" "$d/run"
  chmod 700 "$d/run"
  # The server's default of 256 open files runs out when many test programs
  # play and record at once: it then refuses connections and kicks clients.
  echo "rlimit-nofile = 4096" >"$d/daemon.conf"
  PULSE_CONFIG=$d/daemon.conf HOME=$d/home PULSE_RUNTIME_PATH=$d/run pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --disallow-exit --use-pid-file=no --log-target=file:"$d/pulse.log" \
    -L "module-null-sink sink_name=test_sink" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$d/run/native" &
  pulse_pid=$!
  export PULSE_SERVER=unix:$d/run/native
  export RINGLOVA_TEST_SINK=test_sink
  local i
  for i in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! pactl info >/dev/null 2>&1; then
    echo "the test sound server did not start; see $d/pulse.log" >&2
    cat "$d/pulse.log" >&2 || true
    return 1
  fi
  # A silent stream keeps the null sink running, so a sound starts at once
  # instead of after the sink wakes up.
  pacat --playback --raw --latency-msec=10 </dev/zero 2>/dev/null &
  keepalive_pid=$!
}
