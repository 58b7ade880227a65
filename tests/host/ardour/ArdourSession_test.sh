#!/usr/bin/env bash
# The plug-in in a real Ardour (Debian's ardour package, which scripts/setup.sh installs), headless:
# ardour7-lua on the Dummy backend runs ArdourSession.lua (beside this file) twice, once to record
# lanes in Touch and in Write while the plug-in's programs load as presets and save the project, once
# to open that project again and roll it, with the emulated keyboard on the plug-in's ports. Each
# run must end without a crash, print its closing line, and find the lanes holding what the keyboard
# got. Ardour, the plug-in's data folder and the project live in a fresh folder, never the user's.
#
# Usage: ArdourSession_test.sh <plug-in build>
#   OMBREL_ARDOUR_LUA names the interpreter (ardour7-lua), OMBREL_ARDOUR_VST_SCANNER the scanner.
# Ends 0 when both runs pass, 77 (skipped) when Ardour is missing outside a run that must run every
# test, 1 otherwise.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <plug-in build>" >&2; exit 2; }
built=$1
script="$(cd "$(dirname "$0")" && pwd)/ArdourSession.lua"
lua=${OMBREL_ARDOUR_LUA:-ardour7-lua}
scanner=${OMBREL_ARDOUR_VST_SCANNER:-/usr/lib/ardour7/ardour-vst-scanner}

if ! command -v "$lua" >/dev/null || [ ! -x "$scanner" ]; then
    what="Ardour ($lua and $scanner; scripts/setup.sh installs Debian's ardour package)"
    if [ -n "${OMBREL_CI:-}" ] && [ "$OMBREL_CI" != 0 ]; then
        echo "missing in a run that must run every test (OMBREL_CI): $what" >&2
        exit 1
    fi
    echo "skipped: $what is missing"
    exit 77
fi
[ -f "$built" ] || { echo "FAIL: no plug-in build at $built" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-ardour.XXXXXX") || { echo "FAIL: no work folder" >&2; exit 1; }
kept="Ardour's output, the project and the keyboard's transcript are kept in $work"
fail() { echo "FAIL: $* ($kept)" >&2; exit 1; }

# Ardour's settings, caches and data, and the plug-in's data folder, all in the work folder. The
# Dummy backend is hidden from Ardour's engine list unless the settings show it.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME/ardour7" "$work/vst" || fail "cannot fill the work folder"
cat >"$XDG_CONFIG_HOME/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
EOF
export OMBREL_EMULATED_KEYBOARD=1 OMBREL_EMULATOR_TRANSCRIPT="$work/transcript.txt"
export LXVST_PATH="$work/vst"
unset VST_PATH
plugin="$work/vst/TZ5 Ombrel.so"
cp "$built" "$plugin" || fail "cannot copy the plug-in"
# Ardour takes an index as stale unless it is newer than the plug-in by whole seconds.
touch -d "@$(($(date +%s) - 60))" "$plugin" || fail "cannot date the plug-in"

# Ardour loads only plug-ins its scanner has indexed; the scanner finds its libraries beside itself.
LD_LIBRARY_PATH="$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    timeout -k 5 60 "$scanner" -f "$plugin" >"$work/scan.log" 2>&1 \
    || { cat "$work/scan.log"; fail "the scanner did not index the plug-in"; }

# Where Ardour crashed, when a debugger is at hand: the part once more, on a copy of the project, in
# gdb, which shows the crashing thread's calls.
whereItCrashed() {
    command -v gdb >/dev/null || return 0
    local part=$1 copy="$work/session-$1-again"
    rm -rf "$copy"
    [ "$part" = record ] || cp -r "$work/session" "$copy"
    echo "-- the $part part again in gdb:"
    timeout -k 5 120 gdb -batch -ex "handle SIGPIPE nostop" -ex run -ex "bt 14" \
        --args /bin/sh "$(command -v "$lua")" "$script" "$part" "$copy" "$work/transcript.txt" \
        >"$work/$part-gdb.log" 2>&1
    grep -A 16 "received signal" "$work/$part-gdb.log" | cut -c 1-200
}

# One part of the Lua script, bounded; it fails (status 1) with the reason on standard error.
# ardour7-lua may stay up after its script: once the closing line is out it has a while to end on
# its own, then it is ended and judged by what it printed. A crash (a signal) fails the part
# wherever it happens, before or after that line.
run() {
    local part=$1 log="$work/$1.log" ended=0 status
    echo "== ardour7-lua, $part"
    : >"$log"
    timeout -k 5 120 "$lua" "$script" "$part" "$work/session" "$work/transcript.txt" >"$log" 2>&1 &
    local pid=$!
    local closed=""
    while kill -0 "$pid" 2>/dev/null; do
        if [ -z "$closed" ] && grep -q "^ardour-session $part: " "$log"; then
            closed=$SECONDS
        fi
        if [ -n "$closed" ] && [ $((SECONDS - closed)) -ge 15 ]; then
            ended=1
            kill "$pid" 2>/dev/null
            break
        fi
        sleep 0.2
    done
    wait "$pid"
    status=$?
    # Left out: the complaints of a machine without a sound card's sequencer, and Ardour's line for
    # each of the plug-in's entries that are not offered for automation as a project opens.
    grep -v "^ALSA lib\|Ignored automation data for non-automatable parameter$" "$log"
    local verdict
    verdict=$(grep "^ardour-session $part: " "$log" | tail -n 1)
    [ "$ended" = 0 ] || echo "(ardour7-lua did not end after its script and was ended)"
    if [ "$ended" = 0 ] && { [ "$status" = 124 ] || [ "$status" = 137 ]; }; then
        echo "FAIL: the $part part did not end within 120 s" >&2
        return 1
    fi
    if [ "$ended" = 0 ] && [ "$status" -gt 128 ]; then
        echo "FAIL: Ardour crashed in the $part part (signal $((status - 128)))" >&2
        whereItCrashed "$part"
        return 1
    fi
    [ -n "$verdict" ] || { echo "FAIL: the $part part did not finish (status $status)" >&2; return 1; }
    [ "$verdict" = "ardour-session $part: passed" ] || { echo "FAIL: $verdict" >&2; return 1; }
}

# The project is saved before anything is recorded, so it opens again whatever became of the
# recording: a crash while opening shows as well.
failed=0
run record || failed=1
if [ -f "$work/session/ombrel.ardour" ]; then
    run reopen || failed=1
else
    echo "FAIL: the record part saved no project" >&2
    failed=1
fi
[ "$failed" = 0 ] || fail "see above"
rm -rf "$work"
echo "passed"
