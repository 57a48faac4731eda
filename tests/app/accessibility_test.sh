#!/usr/bin/env bash
# The program as assistive tools see it, through the accessibility bus (at-spi)
# on a virtual display: the lamp is a named control in the main window, and the
# pop-up of a call is named with the whole call. A listener on the bus, there
# before the calls as a screen reader is, is told of each call: the pop-up, a
# notification, comes into sight named with the call, and a second call while
# it is still up is announced so again, with the second call's name. Skips (77)
# without the tools.
# Usage: accessibility_test.sh <ringlova> <ringlova-modemsim>
set -euo pipefail
export LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
program=$(realpath "$1")
modemsim=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
python=/usr/bin/python3
for tool in Xvfb openbox trayer xdotool dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
[[ -x $launcher ]] || { echo "at-spi2-core is not installed"; exit 77; }
"$python" -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi is not installed"; exit 77; }

source "$here/../support/program_rig.sh"
rig_start_desktop openbox
# A session bus of the test's own, and the accessibility bus beside it.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/bus ]] && break; sleep 0.05; done
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
"$launcher" --launch-immediately >"$work/at-spi.log" 2>&1 &
pids+=($!)
sleep 0.5

ringlova_ini > ringlova.ini
ringning_ini 1 0 0 1 > ringning.ini
crlf ":046987654" $'\xc5sa Lindstr\xf6m' "0000000000~0" ":0812345678" "Nils Nilsson" "0000000000~0" > namnbas.dat
crlf "046  Lund" "08   Stockholm" > ringlova.ort

fail() {
  rig_report "$*" ringlova.log commands.log modemsim.out program.out events.txt events.err
  exit 1
}

# What a screen reader is told by the program: each event, a line with its
# type, its detail, the role of its source and the source's name as the
# listener reads it on hearing the event.
"$python" - > events.txt 2> events.err <<'PY' &
import pyatspi, sys
def heard(event):
    try:
        source = event.source
        app = source.getApplication()
        if app is None or app.name.lower() != "ringlova":
            return
        print("%s\t%d\t%s\t%s" % (event.type, event.detail1, source.getRoleName(), source.name), flush=True)
    except Exception as e:  # an object gone meanwhile
        print("%s\tgone: %s" % (event.type, e), file=sys.stderr, flush=True)
for kind in ("object:state-changed", "object:property-change", "window", "focus"):
    pyatspi.Registry.registerEventListener(heard, kind)
print("listening", flush=True)
pyatspi.Registry.start()
PY
pids+=($!)
within 10 grep -q '^listening$' events.txt || { cat events.err; fail "the listener did not start"; }
# Whether, after line $1 of events.txt, the pop-up came into sight for a
# screen reader (a notification showing) with a name matching $2.
told_after() {
  tail -n +"$(($1 + 1))" events.txt | grep -P "^object:state-changed:showing\t1\tnotification\t$2\$" >/dev/null
}
rig_modemsim 5
rig_program
desktop_window "$program_pid" '^Ringlova$' >/dev/null || fail "the main window did not appear"
within 5 listening || true
echo 046987654 >&5
desktop_window "$program_pid" '^Det ringer!$' >/dev/null || fail "no pop-up for the call"
within 10 told_after 1 'Inkommande samtal: Åsa Lindström, 046987654(, Lund)?' ||
  fail "a screen reader was not told of the call"
sleep 0.5

# Every accessible object of the program: its role and its name, a line each.
"$python" - > tree.txt 2> tree.err <<'PY' || fail "the accessibility tree could not be read: $(cat tree.err)"
import pyatspi
def walk(node, depth):
    if node is None or depth > 12:
        return
    print("%s\t%s" % (node.getRoleName(), node.name))
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), depth + 1)
desktop = pyatspi.Registry.getDesktop(0)
for app in desktop:
    if app is not None and app.name.lower() == "ringlova":
        walk(app, 0)
PY
grep -qP '\tInkommande samtal: Åsa Lindström, 046987654, Lund$' tree.txt ||
  { cat tree.txt; fail "the pop-up is not named with the whole call"; }
grep -qP '\tSlå av Ringlova$' tree.txt || { cat tree.txt; fail "the lamp has no name"; }
echo "ok: the pop-up and the lamp are named for assistive tools"

# A second call while the pop-up is still up: announced again, with the second
# call's name (the first call's events are all in by now: its locality is in
# the pop-up's name).
heard=$(wc -l < events.txt)
echo 0812345678 >&5
within 10 told_after "$heard" 'Inkommande samtal: Nils Nilsson, 0812345678(, Stockholm)?' ||
  fail "a screen reader was not told of the second call"
! tail -n +"$((heard + 1))" events.txt | grep -P '^object:state-changed:showing\t0\tnotification\t' >/dev/null ||
  fail "the pop-up went out of sight between the calls"
echo "ok: a screen reader is told of a call, and of a second call while the pop-up is up"
