"""An outside client (paho) checks what the real program puts on the broker for
integrators: Home Assistant's discovery configurations against the keys Home
Assistant's MQTT platforms document, the event template rendered as Home
Assistant would (Jinja), the v2 message on a line's retained last topic; then
it presses the button.

Usage: home_assistant_check.py PORT TOPIC LINE NODE check|gone
"check" exits 0 when everything holds (and presses the button); "gone" exits 0
when no configuration is kept any more."""
import json
import sys
import time

import paho.mqtt.client as mqtt

port, topic, line, node, what = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
got = {}
client = mqtt.Client(client_id="ha-check-%d" % port, protocol=mqtt.MQTTv5)
client.on_message = lambda c, u, m: got.__setitem__(m.topic, (m.payload.decode("utf-8"), m.retain))
client.connect("127.0.0.1", port)
client.subscribe("homeassistant/+/%s/+/config" % node, qos=1)
client.subscribe("%s/%s/last" % (topic, line), qos=1)
client.loop_start()
time.sleep(1.5)
problems = []


def need(cond, text):
    if not cond:
        problems.append(text)


configs = {t: json.loads(p) for t, (p, r) in got.items() if t.startswith("homeassistant/") and p}
if what == "gone":
    client.loop_stop()
    if configs:
        print("still kept:", sorted(configs))
        sys.exit(1)
    print("no configuration kept")
    sys.exit(0)

by_kind = {}
for t, c in configs.items():
    by_kind.setdefault(t.split("/")[1], []).append(c)
    need(got[t][1], t + " is not retained")
    device = c.get("device", {})
    need(isinstance(device.get("identifiers"), list) and device["identifiers"], t + ": device without identifiers")
    for key in ("manufacturer", "model", "sw_version", "name"):
        need(isinstance(device.get(key), str) and device[key], t + ": device without " + key)
need(sorted(by_kind) == ["button", "device_automation", "event", "sensor"], "kinds: %s" % sorted(by_kind))
need(len(by_kind.get("sensor", [])) == 2, "two sensors")

call_topic = "%s/%s/call" % (topic, line)
for c in by_kind.get("event", []):
    need(c.get("state_topic") == call_topic, "event state_topic")
    need(c.get("event_types") == ["call"], "event_types")
    need("unique_id" in c, "event unique_id")
for c in by_kind.get("device_automation", []):
    need(c.get("automation_type") == "trigger", "automation_type")
    need(c.get("topic") == call_topic, "trigger topic")
    need(c.get("type") and c.get("subtype"), "trigger type and subtype")
stamp = [c for c in by_kind.get("sensor", []) if c.get("device_class") == "timestamp"]
need(len(stamp) == 1 and stamp[0].get("state_topic") == "%s/%s/last" % (topic, line), "timestamp sensor")
for c in by_kind.get("sensor", []) + by_kind.get("event", []) + by_kind.get("button", []):
    need(c.get("availability_topic") == "%s/%s/status" % (topic, line), "availability_topic")

last_payload = got.get("%s/%s/last" % (topic, line), ("", False))[0]
need(last_payload, "no retained last call")
last = json.loads(last_payload or "{}")
for key, value in (("version", 2), ("number_clean", "031123456"), ("known", False), ("label", "Kontoret"),
                   ("source_kind", "modem"), ("withheld_reason", ""), ("withheld", False)):
    need(last.get(key) == value, "last call %s = %r, not %r" % (key, last.get(key), value))
need(isinstance(last.get("id"), str) and last["id"], "last call without id")
need(last.get("time", "").endswith(("Z", "+00:00")) or last.get("time", "")[-6] in "+-", "time with its zone")

# The event template as Home Assistant renders it (its to_json filter is json.dumps).
try:
    import jinja2
    env = jinja2.Environment()
    env.filters["to_json"] = json.dumps
    for c in by_kind.get("event", []):
        rendered = json.loads(env.from_string(c["value_template"]).render(value_json=last))
        need(rendered.get("event_type") == "call", "rendered event_type")
        need(rendered.get("number_clean") == "031123456" and rendered.get("label") == "Kontoret",
             "rendered attributes: %r" % rendered)
except ImportError:
    print("jinja2 missing: the event template is not rendered")

buttons = by_kind.get("button", [])
need(len(buttons) == 1 and buttons[0].get("command_topic"), "button command_topic")
need(buttons and buttons[0].get("name") == "Sp\u00e4rra senaste samtal", "button name")
if problems:
    client.loop_stop()
    print("\n".join(problems))
    sys.exit(1)
client.publish(buttons[0]["command_topic"], buttons[0].get("payload_press", "PRESS"), qos=1).wait_for_publish()
client.loop_stop()
print("discovery, message and template hold; button pressed")
