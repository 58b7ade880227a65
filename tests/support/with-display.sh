#!/usr/bin/env bash
# Runs a test program on the current X display, or inside a private Xvfb server when there is none.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] || ! command -v xvfb-run >/dev/null; then
    exec "$@"
fi
# Each run picks its own display number from its process id (xvfb-run -a alone lets two runs that
# start together, from different checkouts or test runners, pick the same number).
n=$(( 100 + $$ % 800 ))
while [ -e "/tmp/.X$n-lock" ]; do n=$(( n + 1 )); done
exec xvfb-run -n "$n" -s "-screen 0 1600x1200x24" "$@"
