#!/usr/bin/env bash
# Appends reach the disk before they count as done: the system calls the real
# program makes for a call (its line in ringlova.log, the call waiting for the
# broker in ringlova-mqtt.queue), and those of the name base's append, traced
# with strace. On each file the write is followed by fdatasync before the
# file is closed, and the call's line is synced before the network hears of it.
# Skips (77) without strace or where tracing is not allowed.
# Usage: durable_appends.sh <ringlova> <ringlova-modemsim> <namebase_test>
set -euo pipefail
[[ -n ${RINGLOVA_TRACE_DEBUG:-} ]] && set -x
export LC_ALL=C
# Built with the sanitizers (make sanitize): LeakSanitizer cannot look at a
# traced process, and would end it with an error of its own.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
program=$(realpath "$1")
modemsim=$(realpath "$2")
namebase_test=$(realpath "$3")

command -v strace >/dev/null || { echo "strace is not installed"; exit 77; }
strace -o /dev/null true 2>/dev/null || { echo "tracing is not allowed here"; exit 77; }

source "$(dirname "$0")/../support/program_rig.sh"
rig_start
cd "$work"

# What happened on one file, one word a call: write, fdatasync, close.
calls_on() {  # trace, file name
  grep -a -E "^[0-9]+ +(write|fdatasync|close)\([0-9]+<[^>]*/$2>" "$1" | sed -E 's/^[0-9]+ +([a-z]+)\(.*/\1/' | tr '\n' ' '
}

ringlova_ini > ringlova.ini
ringning_ini 0 5 0 0 > ringning.ini
# A broker that is not there: the call waits in the queue file.
printf '[mqtt]\nhost = 127.0.0.1\nport = 1\nrole = publish\n' > ringlova-mqtt.ini
rig_modemsim 5
strace -f -y -qq -e trace=write,fdatasync,close -e signal=none -o trace.txt "$program" > program.out 2>&1 &
strace_pid=$!
pids+=($strace_pid)
within 10 listening || fail "the program did not start listening"
echo 0812345678 >&5
for _ in $(seq 200); do [[ -s ringlova-mqtt.queue ]] && break; sleep 0.05; done
[[ -s ringlova-mqtt.queue ]] || fail "the call did not reach the queue"
sleep 0.3
# The program ends as at the end of a session; strace ends with it.
program_pid=$(ps -o pid= --ppid "$strace_pid" | tr -d ' ')
[[ -n $program_pid ]] && kill -TERM "$program_pid"
wait "$strace_pid" 2>/dev/null || true

log_calls=$(calls_on trace.txt ringlova.log)
[[ $log_calls == *"write fdatasync close"* ]] || fail "ringlova.log is not synced after its line: $log_calls"
queue_calls=$(calls_on trace.txt ringlova-mqtt.queue)
[[ $queue_calls == *"write fdatasync close"* ]] || fail "ringlova-mqtt.queue is not synced after its call: $queue_calls"
# The line is on the disk before the call goes to the network's queue.
log_synced=$(grep -a -n -E "fdatasync\([0-9]+<[^>]*/ringlova.log>" trace.txt | head -1 | cut -d: -f1)
queued=$(grep -a -n -E "write\([0-9]+<[^>]*/ringlova-mqtt.queue>" trace.txt | head -1 | cut -d: -f1)
(( log_synced < queued )) || fail "the call was queued before its line was synced"

# The name base's append, through its own test.
strace -f -y -qq -e trace=write,fdatasync,close -e signal=none -o namebase.txt \
  "$namebase_test" --gtest_filter='NameBaseTest.AppendedEntriesAreReadBackInFileOrder' > namebase.out 2>&1 ||
  fail "the name base test failed: $(cat namebase.out)"
namebase_calls=$(calls_on namebase.txt namnbas.dat)
[[ $namebase_calls == *"write fdatasync close"* ]] || fail "namnbas.dat is not synced after an entry: $namebase_calls"
[[ $namebase_calls != *"write close"* ]] || fail "an entry of namnbas.dat was not synced: $namebase_calls"
echo "durable appends: ringlova.log ($log_calls), the queue ($queue_calls), namnbas.dat synced"
