#!/usr/bin/env bash
# The program on native Wayland (weston, headless): a window there can neither
# place itself nor learn where it is, so ringlova.pos is neither applied nor
# written, missing or there. Started without a platform of its own on a session
# without XWayland, the program still comes up (its platform list falls back
# to wayland). Skips (77) without weston or Qt's Wayland platform.
# Usage: wayland_position_test.sh <ringlova>
set -euo pipefail
export LC_ALL=C
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

command -v weston >/dev/null || { echo "weston is not installed"; exit 77; }
plugins=$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
ls "$plugins"/platforms/libqwayland-*.so >/dev/null 2>&1 || { echo "Qt's Wayland platform is not installed"; exit 77; }

source "$here/../support/program_rig.sh"
rig_start
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=ringlova-test-$$
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/$socket ]] && break; sleep 0.05; done
[[ -S $XDG_RUNTIME_DIR/$socket ]] || { rig_report "weston did not start" "$work/weston.log"; exit 1; }
export WAYLAND_DISPLAY=$socket
unset DISPLAY

# Runs the program until its start-up sequence is done, then ends the session
# (SIGTERM saves the position where positions are kept).
run_once() {  # folder, [platform]
  local folder=$1 pid
  rm -f "$folder/ringlova.log"
  (cd "$folder" && if [[ -n ${2:-} ]]; then export QT_QPA_PLATFORM=$2; else unset QT_QPA_PLATFORM; fi &&
    exec "$program" >program.out 2>&1) &
  pid=$!
  for _ in $(seq 200); do [[ -f $folder/ringlova.log ]] && break; sleep 0.05; done
  [[ -f $folder/ringlova.log ]] || { kill "$pid"; rig_report "the program did not start on Wayland" "$folder/program.out"; exit 1; }
  sleep 0.3
  kill -TERM "$pid"
  wait "$pid" || true
}

mkdir "$work/missing" "$work/there"
ringlova_ini 0 > "$work/missing/ringlova.ini"
ringlova_ini 0 > "$work/there/ringlova.ini"
crlf "[POSITION]" "-4" "600" > "$work/there/ringlova.pos"
touch -d '2020-01-01 12:00' "$work/there/ringlova.pos"
before=$(stat -c '%Y %s' "$work/there/ringlova.pos")

run_once "$work/missing" wayland
[[ -e $work/missing/ringlova.pos ]] && { rig_report "ringlova.pos was written on Wayland" "$work/missing/ringlova.pos"; exit 1; }
run_once "$work/there" wayland
[[ $(stat -c '%Y %s' "$work/there/ringlova.pos") == "$before" ]] ||
  { rig_report "ringlova.pos was rewritten on Wayland" "$work/there/ringlova.pos"; exit 1; }
[[ $(cat "$work/there/ringlova.pos") == $'[POSITION]\r\n-4\r\n600\r' ]] ||
  { rig_report "ringlova.pos changed on Wayland" "$work/there/ringlova.pos"; exit 1; }

# No platform given, no XWayland: xcb fails, wayland takes over.
run_once "$work/missing"
[[ -e $work/missing/ringlova.pos ]] && { rig_report "ringlova.pos was written on Wayland" "$work/missing/ringlova.pos"; exit 1; }
echo "ok: ringlova.pos neither applied nor written on Wayland"
