#!/usr/bin/env bash
# Runs a test program inside a private Xvfb server of its own, so that tests moving the pointer can
# run side by side and never touch the user's desktop; without Xvfb, on the current display.
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
    exec "$@"
fi
# A display number drawn from a high range, never :0: a program of the run without DISPLAY (the
# framework then tries ":0.0") must not find a test's server there and lose it when the test ends.
# A number already taken, by a run of another checkout, test runner or container sharing the
# machine's sockets, ends that server at once and another is drawn. The server says on -displayfd
# when it is ready. It never resets: a test that unloads the plug-in can leave it without a client
# for a moment, and a program connecting while a server resets loses its display and exits.
numberFile=$(mktemp)
server=""
stopServer() { [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }; rm -f "$numberFile"; }
trap stopServer EXIT
n=""
for _ in $(seq 50); do
    candidate=$(( 100 + (RANDOM * 32768 + RANDOM) % 30000 ))
    : >"$numberFile"
    # OMBREL_XVFB_ARGS adds server options, split into words (a test leaves an extension out with it).
    Xvfb ":$candidate" -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset ${OMBREL_XVFB_ARGS:-} 3>"$numberFile" 2>/dev/null &
    server=$!
    for _ in $(seq 400); do
        [ -s "$numberFile" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.025
    done
    if [ -s "$numberFile" ] && kill -0 "$server" 2>/dev/null; then
        n=$(head -n 1 "$numberFile")
        break
    fi
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
done
[ -n "$n" ] || { echo "with-display.sh: no Xvfb server could be started" >&2; exit 1; }
status=0
DISPLAY=":$n" "$@" || status=$?
exit "$status"
