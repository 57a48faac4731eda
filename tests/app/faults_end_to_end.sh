#!/usr/bin/env bash
# The whole program against the modem simulator, under real faults:
#  1. The disk fills while calls come: the running program gets a file-size
#     limit (RLIMIT_FSIZE through prlimit, SIGXFSZ ignored) that lets no call
#     line into ringlova.log. Every failed append must leave the log exactly as
#     it was, calls must go on being handled (one error box, the rest counted
#     on standard error), and once there is room the next call is a whole line.
#  2. SIGTERM while the disk is full: the program ends all the same and says
#     on standard error that ringlova.pos could not be saved.
#  3. Where the test may mount one (root, a mount namespace of its own): a
#     small tmpfs that is really full, each call line cut short by ENOSPC.
#  4. The defaults, sound on without sound files, so that every call fails,
#     under a 1 MB stack: hundreds of failing calls must all be logged under
#     one error box, never a box inside a box until the stack runs out.
#  5. As a user that permissions apply to: a name base, area-code table, log
#     and ringning.ini that are there but unreadable are never emptied nor
#     replaced by defaults, neither at start-up nor by the calls, which each
#     fail with the clear error.
# Prints how many faults it injected. Usage:
#   faults_end_to_end.sh <ringlova> <ringlova-modemsim> <as_other_user.sh>
set -euo pipefail
export LC_ALL=C QT_QPA_PLATFORM=offscreen
program=$(realpath "$1")
modemsim=$(realpath "$2")
as_other_user=$(realpath "$3")
trap '' XFSZ  # inherited: a write past the limit fails with EFBIG instead of killing

# Where it may (root, and mount namespaces allowed), in a mount namespace of
# its own, so that a small tmpfs makes a real full disk for no one else.
if ((EUID == 0)) && [[ -z ${RINGLOVA_OWN_MOUNTS:-} ]] && unshare -m --propagation private true 2>/dev/null; then
  RINGLOVA_OWN_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi

source "$(dirname "$0")/../support/program_rig.sh"

rig_start
chmod 755 "$work"
rig_before_stop() { exec 3>&- 2>/dev/null || true; }

fail() {
  rig_report "$* (in $PWD)" ringlova.log "$out/program.out" "$out/modemsim.out" commands.log
  exit 1
}

settings() {
  ringlova_ini > ringlova.ini
  ringning_ini 0 2 0 0 > ringning.ini
  crlf "[POSITION]" "104" "220" > ringlova.pos
}
# The settings with a name base of one entry and Stockholm's area code.
settings_and_data() {
  settings
  crlf ":0812345678" "Nils Nilsson" "0000000000~0" > namnbas.dat
  crlf "08   Stockholm" > ringlova.ort
}

log_lines() { [[ $(tr -cd '\n' < ringlova.log | wc -c) -eq $1 ]]; }
said() { [[ $(grep -c -- "$1" "$out/program.out") -ge $2 ]]; }

# Starts the simulator reading typed calls from a pipe (fd 3) and the program,
# each through the given prefix (empty, or the other-user wrapper).
start() {
  local prefix=("$@")
  rm -f calls && mkfifo calls && chmod 666 calls
  "${prefix[@]}" "$modemsim" --log commands.log --ring-gap-ms 0 < calls > "$out/modemsim.out" 2>&1 &
  sim_pid=$!
  pids+=($sim_pid)
  exec 3> calls
  wait_until "the simulator's COM2" test -L COM2
  # Through a pipe: the file-size limit of the program must not reach its output.
  # The copying process works from $out, so it never holds a folder under test.
  "${prefix[@]}" "$program" > >(cd "$out" && exec cat > program.out) 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  wait_until "the program listening" listening
}
call() {  # one call typed into the simulator, as a person would: one at a time
  echo "$1" >&3
  sleep 0.2
}
end_program() {
  kill -TERM "$program_pid"
  status=0
  wait "$program_pid" || status=$?
  (( status == 0 )) || fail "the program ended with status $status on SIGTERM"
}

# A copy of the program away from its shipped defaults (area codes, sounds),
# for where they must not be copied in.
mkdir "$work/bare"
cp "$program" "$work/bare/ringlova"
shipped=$program
bare=$work/bare/ringlova

# --- 1 and 2: a full disk ---------------------------------------------------
cd "$work"
mkdir disk && cd disk
out=$PWD
settings_and_data
: > ringlova.log
start

call 0812345678
wait_until "the first call in the log" log_lines 1
before=$(sha256sum < ringlova.log)
size=$(stat -c %s ringlova.log)

full_appends=12
prlimit --pid "$program_pid" --fsize=$((size + 40)):unlimited
for i in $(seq "$full_appends"); do call "08765432$((10 + i))"; done
# The first failure is in the error box; the others are counted on standard error.
wait_until "every failed append reported" said "kan inte skriva ringlova.log: File too large" $((full_appends - 1))
[[ $(sha256sum < ringlova.log) == "$before" ]] || fail "a failed append changed ringlova.log"

prlimit --pid "$program_pid" --fsize=unlimited:unlimited
call 031123456
wait_until "the call after the full disk" log_lines 2
(( $(stat -c %s ringlova.log) == 2 * 82 )) || fail "ringlova.log is $(stat -c %s ringlova.log) bytes, not two whole lines"
mapfile -t logged < <(tr -d '\r' < ringlova.log)
[[ ${logged[1]} == 031123456* ]] || fail "the second line is '${logged[1]}'"

position=$(cat ringlova.pos)
prlimit --pid "$program_pid" --fsize=0:unlimited
end_program
said "kan inte skriva ringlova.pos: File too large" 1 || fail "the failed save of ringlova.pos was not reported"
[[ $(cat ringlova.pos) == "$position" ]] || fail "ringlova.pos changed"
exec 3>&-

# --- 3: a tmpfs that is really full ------------------------------------------
tmpfs_appends=0
if [[ -n ${RINGLOVA_OWN_MOUNTS:-} ]] && mkdir "$work/tmpfs" && mount -t tmpfs -o size=64k tmpfs "$work/tmpfs"; then
  cd "$work/tmpfs"
  out=$work  # the program's output must not need the full disk
  settings_and_data
  # 49 whole lines (4018 bytes): 78 bytes are left in the log's last page of
  # memory, so the next line is cut short there.
  for i in $(seq 49); do crlf "$(printf '%-80s' "an earlier call $i")"; done > ringlova.log
  program=$bare  # the shipped sounds would not fit
  start
  program=$shipped
  dd if=/dev/zero of=filler bs=4096 > /dev/null 2>&1 || true   # the rest of the disk
  before=$(sha256sum < ringlova.log)
  tmpfs_appends=6
  for i in $(seq "$tmpfs_appends"); do call "08765432$((10 + i))"; done
  wait_until "every append to the full tmpfs reported" \
    said "kan inte skriva ringlova.log: No space left on device" $((tmpfs_appends - 1))
  [[ $(sha256sum < ringlova.log) == "$before" ]] || fail "a failed append changed ringlova.log on the full tmpfs"
  rm filler
  call 031123456
  wait_until "the call after the tmpfs had room again" log_lines 50
  (( $(stat -c %s ringlova.log) == 50 * 82 )) || fail "ringlova.log is $(stat -c %s ringlova.log) bytes, not 50 whole lines"
  end_program
  exec 3>&-
  kill "$sim_pid" && wait "$sim_pid" || true
  cd "$work"
  # Lazily: a process that has just ended may still be letting go of it.
  umount --lazy "$work/tmpfs"
fi

# --- 4: every call fails, under a small stack ---------------------------------
cd "$work"
mkdir flood && cd flood
out=$PWD
settings
ringning_ini 1 5 1 1 > ringning.ini  # the defaults
: > ringlova.log
program=$bare  # no sound files to be found
start bash -c 'ulimit -s 1024 && exec "$@"' small-stack
program=$shipped
failing_calls=700
for ((sent = 0; sent < failing_calls; sent += 50)); do
  # Fifty at a time, as fast as the program takes them: the simulator drops
  # what the line cannot hold, as a wire does.
  for ((i = sent; i < sent + 50; i++)); do printf '08%08d\n' "$((10000000 + i))"; done >&3
  wait_until "call $((sent + 50)) in the log" log_lines $((sent + 50))
done
kill -0 "$program_pid" 2>/dev/null || fail "the program did not survive $failing_calls failing calls"
wait_until "every failed call reported" said "kan inte .*ppna 0.wav" $((failing_calls - 1))
end_program
exec 3>&-

# --- 5: files that are there but unreadable ---------------------------------
cd "$work"
mkdir locked && cd locked
out=$PWD
settings_and_data
crlf "$(printf '%-80s' 'an earlier call')" > ringlova.log
# Write-only: what the old "create it when it cannot be opened" emptied, or
# replaced with defaults.
locked=(namnbas.dat ringlova.ort ringlova.log ringning.ini)
before=$(cat "${locked[@]}" | sha256sum)
((EUID == 0)) && chown -R nobody "$PWD"   # the program runs as nobody
chmod 200 "${locked[@]}"
start "$as_other_user"

unreadable_calls=8
for i in $(seq "$unreadable_calls"); do call "08123456$((10 + i))"; done
# The name base costs the calls only their names: each goes on to the
# area-code table, whose error ends it, and the name base is told once, not
# once a call.
wait_until "every unreadable area-code table reported" said "kan inte l.*sa ringlova.ort: Permission denied" \
  $((unreadable_calls - 1))
said "kan inte l.*sa namnbas.dat: Permission denied" 1 || fail "the unreadable name base was never told"
told=$(grep -c -- "kan inte l.*sa namnbas.dat: Permission denied" "$out/program.out")
((told <= 2)) || fail "the unreadable name base was told $told times, not once at start and once by the calls"
end_program
chmod 600 "${locked[@]}"
[[ $(cat "${locked[@]}" | sha256sum) == "$before" ]] || fail "an unreadable file changed"

echo "faults end to end: $full_appends appends over a file-size limit and $tmpfs_appends to a full tmpfs" \
  "left ringlova.log as it was, the next call a whole line;" \
  "SIGTERM on a full disk ended the program; $unreadable_calls calls and a start-up with an unreadable" \
  "name base, area-code table, log and ringning.ini left all four as they were;" \
  "$failing_calls failing calls under a 1 MB stack all logged, the program alive"
