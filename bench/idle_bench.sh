#!/usr/bin/env bash
# idle_bench: how often the real program wakes up while nothing happens (not
# listening, no call, no input), counted as the context switches of all its
# threads over a quiet stretch. Measured on Qt's offscreen platform, and on a
# virtual X display with a window manager (Xvfb, openbox) without a
# notification area and once trayer has come after the program; each with a
# session bus of its own, as a desktop has one.
# Usage: idle_bench [seconds per measurement, default 10]
set -euo pipefail
program=$<TARGET_FILE:ringlova>
seconds=${1:-10}
goal=0.2
export LC_ALL=C.UTF-8

work=$(mktemp -d)
started=()
cleanup() {
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do kill "${started[$i]}" 2>/dev/null || true; done
  for i in "${started[@]}"; do wait "$i" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The sum of the switches of every thread of the process.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
measure() {  # <what> <pid>
  sleep 2  # the start's own work done
  local before after
  before=$(switches "$2")
  sleep "$seconds"
  after=$(switches "$2")
  awk -v what="$1" -v n=$((after - before)) -v s="$seconds" -v goal="$goal" 'BEGIN {
    rate = n / s
    printf "%s: %.3f wake-ups/s (goal: under %.3f wake-ups/s) %s\n", what, rate, goal, rate < goal ? "met" : "NOT met"
  }'
}
folder() {  # a working folder of its own, not listening
  mkdir -p "$work/$1"
  printf '%s\r\n' "[OPTION]" "Port=" "2" "Init=" "AT#CID=4" "Handle =" "NMBR =" "Aktivera=" "0" "Minimera=" "0" \
    $'Bakgrundsf\xe4rg=' "b2" $'Textrutef\xe4rg=' "t1" > "$work/$1/ringlova.ini"
  echo "$work/$1"
}
bus() {  # starts a session bus; sets DBUS_SESSION_BUS_ADDRESS
  dbus-daemon --session --nofork --print-address=3 3>"$work/bus-$1" >/dev/null 2>&1 &
  started+=($!)
  for _ in $(seq 100); do [[ -s $work/bus-$1 ]] && break; sleep 0.05; done
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus-$1")
  export DBUS_SESSION_BUS_ADDRESS
}

# Offscreen: no desktop at all.
bus offscreen
(cd "$(folder offscreen)" && exec env QT_QPA_PLATFORM=offscreen "$program" >/dev/null 2>&1) &
started+=($!)
measure "idle, offscreen" "${started[-1]}"

if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null || ! command -v trayer >/dev/null; then
  echo "idle on X11: not measured (Xvfb, openbox or trayer missing)"
  exit 0
fi
bus x11
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$work/display" >/dev/null 2>&1 &
started+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
mkdir -p "$work/home"
HOME=$work/home openbox --sm-disable >/dev/null 2>&1 &
started+=($!)
sleep 1
(cd "$(folder x11)" && exec env QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1) &
program_pid=$!
started+=($program_pid)
measure "idle on X11 (openbox), no notification area" "$program_pid"
trayer --edge bottom --align right --widthtype pixel --width 48 --height 24 >/dev/null 2>&1 &
started+=($!)
measure "idle on X11 (openbox), a notification area that came later" "$program_pid"
