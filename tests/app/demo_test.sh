#!/usr/bin/env bash
# `make demo` in a folder where `make run` was used before: a name base with
# nothing in it and settings that do not listen at start. The demo works in a
# folder of its own and makes sure of what it needs, so its calls come all the
# same: four lines in its call log, and the blocked number answered and hung up.
# Usage: demo_test.sh <source-dir> <build-dir>
set -euo pipefail
export LC_ALL=C
root=$(realpath "$1")
build=$(realpath "$2")

source "$root/tests/support/program_rig.sh"
source "$root/scripts/test-desktop.sh"
desktop_pids=()
rig_after_stop() { for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do kill "${desktop_pids[$i]}" 2>/dev/null || true; done; }
rig_start
demo=$work/demo
mkdir -p "$demo"
cd "$work"
command -v Xvfb >/dev/null || { echo "no Xvfb"; exit 77; }
start_test_desktop "$work/desktop" openbox

# What an earlier run left: settings that do not listen, an empty name base.
ringlova_ini 0 > "$demo/ringlova.ini"
: > "$demo/namnbas.dat"

fail() {
  rig_report "$*" demo.out "$demo/ringlova.log" "$demo/modem-commands.log"
  exit 1
}

RINGLOVA_DEMO_DIR=$demo QT_QPA_PLATFORM=xcb bash "$root/scripts/demo.sh" "$build" < /dev/null > demo.out 2>&1 &
pids+=($!)
lines() { [[ -f $demo/ringlova.log ]] && tr -cd '\n' < "$demo/ringlova.log" | wc -c || echo 0; }
for _ in $(seq 900); do
  (( $(lines) >= 4 )) && grep -q ' ATH$' "$demo/modem-commands.log" 2>/dev/null && break
  sleep 0.05
done
(( $(lines) == 4 )) || fail "the demo logged $(lines) calls, not 4"
mapfile -t commands < <(cut -d' ' -f3- "$demo/modem-commands.log")
[[ "${commands[*]}" == "AT#CID=4 ATA ATH" ]] || fail "modem commands: ${commands[*]}"
grep -q $'^0701234567 .*Telefonf\xf6rs\xe4ljare' "$demo/ringlova.log" || fail "the blocked number is not in the log by name"
echo "demo: 4 calls in its own folder, the blocked one answered and hung up"
