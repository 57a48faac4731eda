#!/usr/bin/env bash
# Writes the spoken digits 0.wav ... 9.wav and skyddat.wav ("skyddat nummer")
# into OUTPUT-DIR with espeak-ng's Swedish voice, then trims the silence that
# espeak-ng puts around every word (sox), leaving 30 ms after each, so that a
# ten-digit number takes about 3 s rather than 6.5 s.
# Usage: make-digit-sounds.sh OUTPUT-DIR
set -euo pipefail
(($# == 1)) || { echo "usage: $0 OUTPUT-DIR" >&2; exit 2; }
out=$1
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

speak() {  # speak FILE TEXT
  espeak-ng -v sv -s 210 -w "$tmp/raw.wav" "$2"
  # Cut the silence at the start, then (reversed) at the end; keep a short gap.
  sox "$tmp/raw.wav" "$tmp/$1" silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse pad 0 0.03
  mv "$tmp/$1" "$out/$1"
}
for d in 0 1 2 3 4 5 6 7 8 9; do speak "$d.wav" "$d"; done
speak skyddat.wav "skyddat nummer"
