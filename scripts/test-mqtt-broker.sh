# Sourced by run-tests.sh and by the network tests: a private Mosquitto broker
# on a free loopback port, with its own configuration; like an installed broker
# it keeps its sessions and retained messages over a restart.
#   start_test_mqtt_broker DIR [PORT]  starts it (on PORT when given, to start
#                                      one again where it was); sets
#                                      mqtt_broker_pid and mqtt_broker_port
# Where openssl is installed, a second listener (mqtt_broker_tls_port) takes
# only TLS, with a certificate signed by DIR/ca.pem, and only the user
# "ringlova" with the password in DIR/password (mode 600); a third
# (mqtt_broker_cert_port) takes only clients with a certificate signed by the
# same authority (DIR/client.pem and DIR/client.key). A fourth
# (mqtt_broker_acl_port, anonymous) has the access list DIR/acl: anybody may
# use ringlova-acl-ok/#, only read ringlova-acl-readonly/#, and nothing else.
# A fifth (mqtt_broker_wrongname_port) shows a certificate of the same
# authority made out to another host name. Where the broker has its dynamic
# security plugin, a sixth (mqtt_broker_nosub_port, anonymous) refuses every
# subscription in its SUBACK.
#   stop_test_mqtt_broker              stops it and waits for its end
# The broker's program: /usr/sbin is not on every user's PATH.
test_mqtt_broker_program() {
  command -v mosquitto 2>/dev/null || { [[ -x /usr/sbin/mosquitto ]] && echo /usr/sbin/mosquitto; }
}

# The authority, the broker's certificate and the password file, made once.
make_test_mqtt_credentials() {
  local d=$1
  [[ -f $d/server.pem ]] && return 0
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$d/ca.key" -out "$d/ca.pem" -days 2 \
    -subj "/CN=Ringlova test authority" 2>/dev/null &&
    openssl req -newkey rsa:2048 -nodes -keyout "$d/server.key" -out "$d/server.csr" -subj "/CN=127.0.0.1" 2>/dev/null &&
    printf 'subjectAltName=IP:127.0.0.1\n' >"$d/server.ext" &&
    openssl x509 -req -in "$d/server.csr" -CA "$d/ca.pem" -CAkey "$d/ca.key" -CAcreateserial -days 2 \
      -extfile "$d/server.ext" -out "$d/server.pem" 2>/dev/null &&
    openssl req -newkey rsa:2048 -nodes -keyout "$d/wrongname.key" -out "$d/wrongname.csr" -subj "/CN=elsewhere.invalid" 2>/dev/null &&
    printf 'subjectAltName=DNS:elsewhere.invalid\n' >"$d/wrongname.ext" &&
    openssl x509 -req -in "$d/wrongname.csr" -CA "$d/ca.pem" -CAkey "$d/ca.key" -CAcreateserial -days 2 \
      -extfile "$d/wrongname.ext" -out "$d/wrongname.pem" 2>/dev/null &&
    openssl req -newkey rsa:2048 -nodes -keyout "$d/client.key" -out "$d/client.csr" -subj "/CN=ringlova-client" 2>/dev/null &&
    openssl x509 -req -in "$d/client.csr" -CA "$d/ca.pem" -CAkey "$d/ca.key" -CAcreateserial -days 2 \
      -out "$d/client.pem" 2>/dev/null &&
    (umask 077 && echo "test-$RANDOM$RANDOM" >"$d/password") &&
    mosquitto_passwd -b -c "$d/passwords" ringlova "$(cat "$d/password")" >/dev/null 2>&1
}

start_test_mqtt_broker() {
  local d=$1 wanted=${2:-} port tls_port cert_port acl_port wrongname_port nosub_port attempt i tls= dynsec
  mkdir -p "$d"
  command -v openssl >/dev/null && command -v mosquitto_passwd >/dev/null && make_test_mqtt_credentials "$d" && tls=1
  for attempt in $(seq 1 20); do
    port=${wanted:-$((20000 + RANDOM % 40000))}
    tls_port=$((20000 + RANDOM % 40000))
    cert_port=$((20000 + RANDOM % 40000))
    acl_port=$((20000 + RANDOM % 40000))
    wrongname_port=$((20000 + RANDOM % 40000))
    nosub_port=$((20000 + RANDOM % 40000))
    dynsec=$(ls /usr/lib/*/mosquitto_dynamic_security.so /usr/lib/mosquitto_dynamic_security.so 2>/dev/null | head -1) || true
    printf '{"defaultACLAccess":{"publishClientSend":true,"publishClientReceive":true,"subscribe":false,"unsubscribe":true},"clients":[],"groups":[],"roles":[]}\n' \
      >"$d/dynsec.json"
    printf 'topic readwrite ringlova-acl-ok/#\ntopic read ringlova-acl-readonly/#\n' >"$d/acl"
    # "user": started by root, the broker would otherwise become the user
    # mosquitto, who may not write in the test's folder.
    {
      printf 'user %s\npersistence true\npersistence_location %s/\nlog_dest file %s\n' \
        "$(id -un)" "$d" "$d/mosquitto.log"
      printf 'per_listener_settings true\nlistener %s 127.0.0.1\nallow_anonymous true\n' "$port"
      [[ -n $tls ]] && printf 'listener %s 127.0.0.1\nallow_anonymous false\npassword_file %s\ncafile %s\ncertfile %s\nkeyfile %s\n' \
        "$tls_port" "$d/passwords" "$d/ca.pem" "$d/server.pem" "$d/server.key" || true
      [[ -n $tls ]] && printf 'listener %s 127.0.0.1\nallow_anonymous true\nrequire_certificate true\ncafile %s\ncertfile %s\nkeyfile %s\n' \
        "$cert_port" "$d/ca.pem" "$d/server.pem" "$d/server.key" || true
      [[ -n $tls ]] && printf 'listener %s 127.0.0.1\nallow_anonymous true\ncafile %s\ncertfile %s\nkeyfile %s\n' \
        "$wrongname_port" "$d/ca.pem" "$d/wrongname.pem" "$d/wrongname.key" || true
      printf 'listener %s 127.0.0.1\nallow_anonymous true\nacl_file %s\n' "$acl_port" "$d/acl"
      [[ -n $dynsec ]] && printf 'listener %s 127.0.0.1\nallow_anonymous true\nplugin %s\nplugin_opt_config_file %s\n' \
        "$nosub_port" "$dynsec" "$d/dynsec.json" || true
    } >"$d/mosquitto.conf"
    "$(test_mqtt_broker_program)" -c "$d/mosquitto.conf" >>"$d/mosquitto.out" 2>&1 &
    mqtt_broker_pid=$!
    for i in $(seq 1 50); do
      kill -0 "$mqtt_broker_pid" 2>/dev/null || break
      if mosquitto_pub -h 127.0.0.1 -p "$port" -t ringlova-test/ready -n 2>/dev/null; then
        mqtt_broker_port=$port
        mqtt_broker_tls_port=${tls:+$tls_port}
        mqtt_broker_cert_port=${tls:+$cert_port}
        mqtt_broker_acl_port=$acl_port
        mqtt_broker_wrongname_port=${tls:+$wrongname_port}
        mqtt_broker_nosub_port=${dynsec:+$nosub_port}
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
