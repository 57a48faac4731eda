#!/usr/bin/env bash
# Runs a test as a user that file permissions apply to: as the caller when that
# is not root, otherwise as nobody (root reads and writes every file, whatever
# its mode, so a permission fault cannot be made for it).
# Usage: as_other_user.sh <program> [argument]...
set -euo pipefail
((EUID != 0)) && exec "$@"

as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
program=$1
shift

# A folder of nobody's own for temporary files, and for the rest when the
# build tree is out of nobody's reach (a clone in root's home).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
if ! "${as_nobody[@]}" test -x "$program"; then
  cp "$program" "$scratch/"
  program=$scratch/$(basename "$program")
fi
mkdir "$scratch/tmp"
chown nobody "$scratch/tmp"
"${as_nobody[@]}" test -x "$PWD" || cd "$scratch/tmp"

# In the background, so that a signal for the test (SIGTERM from a test that
# ends the program) reaches the program and not only this script.
TMPDIR=$scratch/tmp "${as_nobody[@]}" "$program" "$@" <&0 &  # keeps its standard input
child=$!
for signal in TERM INT HUP; do trap "kill -$signal $child 2>/dev/null || true" "$signal"; done
status=0
while :; do
  wait "$child" && status=0 || status=$?
  kill -0 "$child" 2>/dev/null || break  # not just a signal passed on
done
exit "$status"
