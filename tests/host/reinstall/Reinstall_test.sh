#!/usr/bin/env bash
# A host that loaded the plug-in, used it and let it go lives on while a new build replaces the
# installed file: by a user's cp, which writes into the file in place, or by scripts/install-plugin.sh
# (what scripts/run installs with), which writes beside it and renames, even with an instance open.
# The host is our test host in a process of its own, driven a command a line; it must answer each,
# load what the file holds at each load, keep no thread or descriptor of an unloaded plug-in, and end
# with status 0 through the process's normal exit.
#
# Usage: Reinstall_test.sh <case> <test host> <plug-in build> <another build> <install script> <work folder>
#   copy-then-exit    load, use, unload; cp another build over the installed file; the host ends
#   copy-then-reload  the same, then the host loads the new file, then our build copied back again
#   install-while-open  an instance is open while the install script replaces the file; it keeps
#                     working, and the next load finds the new build
set -uo pipefail
[ $# -eq 6 ] || { echo "usage: $0 <case> <test host> <plug-in build> <another build> <install script> <work folder>" >&2; exit 2; }
what=$1 host=$2 built=$3 another=$4 install=$5 work=$6

rm -rf "$work"
mkdir -p "$work/home/.config" "$work/vst"
installed="$work/vst/TZ5 Ombrel.so"
cp "$built" "$installed"
mkfifo "$work/commands" "$work/answers"

# Bounded: a host that hangs is ended (status 124).
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" timeout -k 10 240 "$host" "$installed" --commands \
    <"$work/commands" >"$work/answers" &
hostPid=$!
exec 3>"$work/commands" 4<"$work/answers"

fail() { echo "FAIL: $*" >&2; kill "$hostPid" 2>/dev/null; wait "$hostPid" 2>/dev/null; exit 1; }

# One answer from the host, within a bound: a host that died or hangs fails the test.
answer=""
receive() {
    IFS= read -r -t 120 answer <&4 || { status=0; kill -0 "$hostPid" 2>/dev/null || { wait "$hostPid"; status=$?; }
                                        fail "no answer from the host (it ended with status $status)"; }
    echo "  $answer"
}
send() { echo "$1"; printf '%s\n' "$1" >&3 || fail "the host does not read its commands"; receive; }
expect() { [[ "$answer" == $1 ]] || fail "expected '$1', the host answered '$answer'"; }

# With a display our editor belongs to what a host uses before it lets the plug-in go (the other
# build has none).
usedAs="used: state * bytes, editor opened"
if [ -z "${DISPLAY:-}" ]; then
    [ -z "${OMBREL_CI:-}" ] || [ "${OMBREL_CI}" = 0 ] || fail "no display in a run that must run every test (OMBREL_CI)"
    echo "no display: the editor is left out"
    usedAs="used: state * bytes, editor not opened"
fi

receive
expect "ready threads * descriptors *"
before=${answer#ready }

# Loads what the file holds now, uses it, unloads it, and finds the process as it was before any load.
round() {
    send load;   expect "loaded $1"
    send use;    expect "$2"
    send unload; expect "unloaded $before"
}

case "$what" in
    copy-then-exit)
        round "TZ5 Ombrel" "$usedAs"
        echo "cp over the installed file"; cp "$another" "$installed" || fail "cp failed"
        ;;
    copy-then-reload)
        round "TZ5 Ombrel" "$usedAs"
        echo "cp over the installed file"; cp "$another" "$installed" || fail "cp failed"
        round "Another build" "used: *"
        echo "cp over the installed file"; cp "$built" "$installed" || fail "cp failed"
        round "TZ5 Ombrel" "$usedAs"
        ;;
    install-while-open)
        send load; expect "loaded TZ5 Ombrel"
        send use;  expect "$usedAs"
        node=$(stat -c %i "$installed")
        echo "install while an instance is open"
        "$install" "$another" "$installed" || fail "the install script failed"
        cmp -s "$another" "$installed" || fail "the installed file is not the new build"
        [ "$(stat -c %i "$installed")" != "$node" ] || fail "the install wrote into the installed file instead of beside it"
        [ -z "$(find "$work/vst" -name '.*' -type f)" ] || fail "the install left its copy beside the file"
        send use;    expect "$usedAs"
        send unload; expect "unloaded $before"
        round "Another build" "used: *"
        ;;
    *)
        fail "unknown case $what"
        ;;
esac

# The end of its input: the host ends as a DAW does, through the process's normal exit.
exec 3>&-
status=0
wait "$hostPid" || status=$?
[ "$status" -eq 0 ] || fail "the host ended with status $status"
exec 4<&-
echo "the host ended with status 0"
