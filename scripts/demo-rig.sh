# What the two demos share (scripts/demo.sh plays a modem, scripts/demo-router.sh
# a router): the CR LF writer, the demo's name base, a FIFO on file descriptor 3
# whose lines the simulator takes as calls, and the program run in the
# foreground with every line typed here passed on to the simulator. Source it;
# set sim_pid once the simulator runs. Processes started here are ended on exit.

crlf() { printf '%s\r\n' "$@"; }

# A named number and a blocked one (Telefonförsäljare, with the reject flag).
demo_name_base() {
  crlf ":0812345678" "Nils Nilsson-Ekbom" "0000000000~0" ":0701234567" $'Telefonf\xf6rs\xe4ljare' "0100000000~0"
}

sim_pid=
program_pid=
fifo=$(mktemp -u)
demo_cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -f "$fifo"
}
trap demo_cleanup EXIT
trap 'exit 1' INT TERM

# Lines typed here reach the simulator through the FIFO, which takes each as a call.
mkfifo "$fifo"
exec 3<>"$fifo"

# Starts the program and passes typed lines on until it ends; $1 is what to say first.
demo_run_program() {
  "$build/ringlova" &
  program_pid=$!
  echo "$1"
  echo "Type a number and Enter for another call (P: withheld); end the program from its menu to stop."
  while kill -0 "$program_pid" 2>/dev/null; do
    if IFS= read -r -t 1 line; then
      printf '%s\n' "$line" >&3
    elif (($? < 128)); then
      sleep 1  # no more input (not a terminal): just wait for the program
    fi
  done
}
