#!/usr/bin/env bash
# `make demo-router`: the whole program with no modem at all, taking its calls
# from a router's call monitor, which the router simulator plays on a loopback
# port. The program works in run-router/ (its own folder, so that the modem
# demo's files stay as they are): no modem ("Aktivera=0"), a small name base,
# and ringlova-lines.ini pointing at the simulator (written anew each time,
# since its port is a free one). A few calls arrive (a named number, an
# unknown one, a blocked one, which a call monitor cannot reject and so is
# shown and logged, and a withheld one); every number typed here is another.
# Usage: scripts/demo-router.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
run=$root/run-router
mkdir -p "$run"
cd "$run"

if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  echo "make demo-router needs a desktop (DISPLAY is not set)."
  exit 1
fi

source "$root/scripts/demo-rig.sh"
if [[ ! -e ringlova.ini ]]; then
  crlf "[OPTION]" "Port=" "2" "Init=" "AT#CID=4" "Handle =" "NMBR =" "Aktivera=" "0" "Minimera=" "0" \
    $'Bakgrundsf\xe4rg=' "b2" $'Textrutef\xe4rg=' "t1" > ringlova.ini
fi
if [[ ! -e namnbas.dat ]]; then
  demo_name_base > namnbas.dat
fi

"$build/ringlova-routersim" --port 0 --first-delay-ms 2000 --delay-ms 4000 \
  0812345678 031123456 0701234567 P < "$fifo" > router.out &
sim_pid=$!
for _ in $(seq 100); do grep -q '^port ' router.out 2>/dev/null && break; sleep 0.05; done
port=$(awk '/^port / { print $2; exit }' router.out)
printf '[callmonitor]\nhost = 127.0.0.1\nport = %s\nlabel = Routern\n' "$port" > ringlova-lines.ini
demo_run_program "The router simulator listens on 127.0.0.1:$port; calls arrive once the program is connected."
echo "What the router sent is in run-router/router.out, what the program did with it in run-router/ringlova-lines.log."
