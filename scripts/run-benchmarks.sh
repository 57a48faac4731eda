#!/usr/bin/env bash
# Runs every benchmark that was built (Google Benchmark executables in bench/).
set -euo pipefail
build=${1:-build}
shopt -s nullglob
for b in "$build"/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b"
done
