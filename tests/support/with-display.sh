#!/usr/bin/env bash
# Runs a test program on the current X display, or inside a private Xvfb server when there is none.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] || ! command -v xvfb-run >/dev/null; then
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1600x1200x24" "$@"
