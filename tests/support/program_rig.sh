# Sourced by the shell tests that run the whole program (bash):
#   rig_start          makes a fresh working folder $work and an empty $pids;
#                      at the end the processes in $pids are ended, last
#                      started first, and the folder is removed (kept when
#                      KEEP_WORK is set, for a look afterwards). A script may
#                      define rig_before_stop (closing its pipes to them) and
#                      rig_after_stop (stopping what it started otherwise).
#   rig_report MESSAGE FILE...
#                      prints the failure and each file that is there
#                      (ringlova.log with its CRs and CP1252 bytes shown);
#                      rig_report_files FILE... shows the files alone.
#   fail MESSAGE       rig_report with the program's usual files, then exit 1;
#                      a script with other files to show defines its own.
#   crlf LINE...       the lines with CRLF ends, as the program's files have.
#   ringlova_ini [Aktivera]
#                      ringlova.ini on standard output: COM2, "AT#CID=4",
#                      listening at start unless Aktivera is 0.
#   ringning_ini POPUP SECONDS SOUND TITLE
#                      ringning.ini on standard output: "Visa popupp:", its
#                      seconds, "Spela ljud:" and "Ändra rubriken=".
#   rig_start_desktop WM
#                      rig_start, then a private desktop with the window
#                      manager WM (scripts/test-desktop.sh, its helpers
#                      sourced), ended after the processes in $pids; the
#                      working folder $work/run is made and entered.
#   await_com2 [FOLDER]
#                      waits up to 5 s for the simulator's COM2 link.
#   rig_modemsim FD    $modemsim in the working folder (commands.log,
#                      modemsim.out), taking a call for each line written to
#                      file descriptor FD (through the fifo "calls"), which
#                      is closed first at the end; waits for its COM2.
#   rig_program [COMMAND...]
#                      $program (through COMMAND, which must exec it: env,
#                      prlimit) in the background, its output in program.out;
#                      its pid in $program_pid and $pids.
#   listening          whether the program has sent the modem its
#                      initialisation string (commands.log has AT#CID=4).
#   within SECONDS COMMAND...
#                      runs COMMAND until it succeeds, for at most SECONDS;
#                      whether it did.
#   wait_until WHAT COMMAND...
#                      runs COMMAND until it succeeds, for at most
#                      $wait_until_seconds (20); then fails "waited in vain
#                      for WHAT".
#   sound_playing PID  whether the process plays a sound on the test sound
#                      server: a stream of it is seen within 0.3 s (each digit
#                      is a stream of its own, with a short gap between two).
#   sound_files PID    the names of the files its streams play now, one a line.

rig_before_stop() { :; }
rig_after_stop() { :; }
rig_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rig_calls_fd=
wait_until_seconds=20

rig_cleanup() {
  local i
  [[ -n $rig_calls_fd ]] && { eval "exec $rig_calls_fd>&-"; } 2>/dev/null || true
  rig_before_stop
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  for i in "${pids[@]}"; do wait "$i" 2>/dev/null || true; done
  rig_after_stop
  [[ -n ${KEEP_WORK:-} ]] || rm -rf "$work"
}

rig_start() {
  work=$(mktemp -d)
  pids=()
  trap rig_cleanup EXIT
}

rig_start_desktop() {
  rig_start
  desktop_pids=()
  source "$rig_dir/../../scripts/test-desktop.sh"
  rig_after_stop() { stop_test_desktop; }
  start_test_desktop "$work/desktop" "$1"
  mkdir "$work/run"
  cd "$work/run"
}

rig_report() {
  echo "FAIL: $1"
  shift
  rig_report_files "$@"
}

rig_report_files() {
  local file
  for file; do
    [[ -f $file ]] || continue
    echo "--- $file"
    if [[ $file == *ringlova.log ]]; then cat -A "$file"; else cat "$file"; fi
  done
}

fail() {
  rig_report "$*" ringlova.log commands.log modemsim.out program.out
  exit 1
}

crlf() { printf '%s\r\n' "$@"; }

ringlova_ini() {
  crlf "[OPTION]" "Port=" "2" "Init=" "AT#CID=4" "Handle =" "NMBR =" "Aktivera=" "${1:-1}" "Minimera=" "0" \
    $'Bakgrundsf\xe4rg=' "b2" $'Textrutef\xe4rg=' "t1"
}

ringning_ini() {
  crlf "[OPTIONS2]" "Visa popupp:" "$1" "$2" "Spela ljud:" "$3" $'PLATS F\xd6R UT\xd6KNING' \
    $'\xc4ndra rubriken=' "$4" "Ignorera skyddade nummer=" "0"
}

await_com2() {
  local folder=${1:-.}
  for _ in $(seq 100); do [[ -L $folder/COM2 ]] && break; sleep 0.05; done
  [[ -L $folder/COM2 ]] || fail "the simulator made no COM2"
}

rig_modemsim() {
  mkfifo calls
  "$modemsim" --log commands.log --ring-gap-ms 0 < calls > modemsim.out 2>&1 &
  pids+=($!)
  eval "exec $1>calls"
  rig_calls_fd=$1
  await_com2
}

rig_program() {
  "$@" "$program" > program.out 2>&1 &
  program_pid=$!
  pids+=($program_pid)
}

listening() { grep -q 'AT#CID=4' commands.log 2>/dev/null; }

within() {
  local seconds=$1 i
  shift
  for i in $(seq $((seconds * 20))); do "$@" && return 0; sleep 0.05; done
  return 1
}

wait_until() {
  local what=$1
  shift
  within "$wait_until_seconds" "$@" || fail "waited in vain for $what"
}

sound_files() {
  pactl list sink-inputs 2>/dev/null | awk -v pid="$1" '
    /^Sink Input #/ { if (mine && name != "") print name; mine = 0; name = "" }
    /application.process.id = / { mine = ($3 == "\"" pid "\"") }
    /media.name = / { name = $3; gsub(/"/, "", name) }
    END { if (mine && name != "") print name }'
}

sound_playing() {
  local _
  for _ in 1 2 3 4 5 6; do
    pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$1\"" && return 0
    sleep 0.05
  done
  return 1
}
