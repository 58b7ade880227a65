#!/usr/bin/env bash
# Runs a test program inside a private Xvfb server of its own, so that tests moving the pointer can
# run side by side and never touch the user's desktop; without Xvfb, on the current display.
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
    exec "$@"
fi
# The server picks a free display number itself and says which (-displayfd): runs that start
# together, from different checkouts, test runners or containers sharing the machine's sockets,
# never pick the same one.
numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$numberFile" 2>/dev/null &
server=$!
stopServer() { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$numberFile"; }
trap stopServer EXIT
for _ in $(seq 400); do
    [ -s "$numberFile" ] && break
    kill -0 "$server" 2>/dev/null || { echo "with-display.sh: Xvfb failed to start" >&2; exit 1; }
    sleep 0.025
done
n=$(head -n 1 "$numberFile")
[ -n "$n" ] || { echo "with-display.sh: Xvfb named no display" >&2; exit 1; }
status=0
DISPLAY=":$n" "$@" || status=$?
exit "$status"
