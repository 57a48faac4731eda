#!/usr/bin/env bash
# Runs a test as a user that file permissions apply to: as the caller when that
# is not root, otherwise as nobody (root reads and writes every file, whatever
# its mode, so a permission fault cannot be made for it).
set -euo pipefail
((EUID != 0)) && exec "$@"
exec setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
