#!/usr/bin/env bash
# `ringlova --export=FILE` as a user runs it: the log read back with Python's
# CSV reader, standard output, a folder option, and the failures: a target
# that cannot be written, a full disk (RLIMIT_FSIZE, SIGXFSZ ignored), a log
# the user may not read, a full standard output. None opens a window: there
# is no display here at all. Usage: export_test.sh <ringlova> <as_other_user.sh>
set -euo pipefail
export LC_ALL=C
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
program=$(realpath "$1")
as_other_user=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

# The log: CP1252 lines of 80 columns, CR LF.
python3 - <<'PY'
lines = [
    ("046123456    07:45   97-03-21   ", "\u00c9MILE \u00d6STERG\u00c5RD", "Lund"),
    ("0812345678   14:05   26-12-22   ", "Nils Nilsson-Ekbom", "Stockholm"),
    ("**SKYDDAT**  23:59   26-12-20   ", "** SKYDDAT NUMMER **", "******* Ok\u00e4nd ort *******"),
    ("12345678     12:00   26-12-21   ", 'Dubbel, "Citat"', "Stockholm"),
]
with open("ringlova.log", "wb") as f:
    for head, name, place in lines:
        f.write((head + name.ljust(22) + place.ljust(26)).encode("cp1252") + b"\r\n")
PY

"$program" --export=samtal.csv 2>err.txt || fail "export ended with $? ($(cat err.txt))"
[[ ! -s err.txt ]] || fail "export said: $(cat err.txt)"
python3 - <<'PY' || fail "the CSV read back is not the log"
import csv
with open("samtal.csv", encoding="utf-8", newline="") as f:
    rows = list(csv.reader(f))
want = [
    ["nummer", "datum", "tid", "namn", "ort"],
    ["046123456", "1997-03-21", "07:45", "\u00c9MILE \u00d6STERG\u00c5RD", "Lund"],
    ["0812345678", "2026-12-22", "14:05", "Nils Nilsson-Ekbom", "Stockholm"],
    ["**SKYDDAT**", "2026-12-20", "23:59", "** SKYDDAT NUMMER **", "******* Ok\u00e4nd ort *******"],
    ["12345678", "2026-12-21", "12:00", 'Dubbel, "Citat"', "Stockholm"],
]
if rows != want:
    raise SystemExit("got %r" % rows)
PY
[[ $(ls) == $'err.txt\nringlova.log\nsamtal.csv' ]] || fail "files besides the export: $(ls | tr '\n' ' ')"

# Standard output: the same bytes.
"$program" --export=- > stdout.csv || fail "export to standard output ended with $?"
cmp -s stdout.csv samtal.csv || fail "standard output differs from the file"

# A folder option: the log is the folder's, the file is where the command was given.
mkdir data other
cp ringlova.log data/
(cd other && "$program" --data-dir=../data --export=ut.csv) || fail "export with --data-dir ended with $?"
cmp -s other/ut.csv samtal.csv || fail "--data-dir did not export that folder's log"

# A missing log is an empty one: the header alone, and no log is created.
mkdir empty
(cd empty && "$program" --export=tom.csv) || fail "export of a missing log ended with $?"
[[ $(cat empty/tom.csv) == $'nummer,datum,tid,namn,ort\r' ]] || fail "missing log gave $(od -c empty/tom.csv | head -3)"
[[ ! -e empty/ringlova.log ]] || fail "the export created ringlova.log"

expect_error() {  # <status> <error text> <command...>
  local status=$1 text=$2
  shift 2
  set +e
  "$@" > out.csv 2> err.txt
  local got=$?
  set -e
  ((got == status)) || fail "$* ended with $got, not $status ($(cat err.txt))"
  grep -qF -- "$text" err.txt || fail "$* said '$(cat err.txt)', not '$text'"
}

expect_error 1 "ringlova: kan inte skapa saknas/ut.csv.tmp: No such file or directory" "$program" --export=saknas/ut.csv
expect_error 2 "--export beh" "$program" --export=
expect_error 2 $'ok\xc3\xa4nt argument: --bogus' "$program" --export=x.csv --bogus
rm -f x.csv

# Standard output that is full.
set +e
"$program" --export=- > /dev/full 2> err.txt
status=$?
set -e
((status == 1)) || fail "a full standard output ended with $status"
grep -qF "kan inte skriva standard ut: No space left on device" err.txt || fail "full stdout said '$(cat err.txt)'"

# A full disk: the export cannot be written whole, the old one stays, no piece is left.
python3 -c '
import sys
line = b"0812345678   14:05   26-12-22   Nils Nilsson-Ekbom    Stockholm                 \r\n"
open("ringlova.log", "ab").write(line * 200)'
printf 'old\r\n' > full.csv
set +e
(trap '' XFSZ; ulimit -f 4; exec "$program" --export=full.csv) 2> err.txt
status=$?
set -e
((status == 1)) || fail "a full disk ended with $status"
grep -qF "kan inte skriva full.csv: File too large" err.txt || fail "full disk said '$(cat err.txt)'"
[[ $(cat full.csv) == $'old\r' ]] || fail "the old export was changed"
ls full.csv.tmp 2>/dev/null && fail "a half-written export was left"

# As a user that permissions apply to: a log they may not read, a folder they may not write.
chmod 000 ringlova.log
expect_error 1 $'ringlova: kan inte l\xc3\xa4sa ringlova.log: Permission denied' bash "$as_other_user" "$program" --export=-
chmod 644 ringlova.log
mkdir locked
chmod 555 locked
expect_error 1 "ringlova: kan inte skapa locked/ut.csv.tmp: Permission denied" \
  bash "$as_other_user" "$program" --export=locked/ut.csv
[[ -z $(ls locked) ]] || fail "something was left in the folder: $(ls locked)"
echo "export: all cases passed"
