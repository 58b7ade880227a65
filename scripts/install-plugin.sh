#!/usr/bin/env bash
# Installs a built plug-in library at its place without writing into the file already there: a host
# that has the old one loaded keeps running it untouched, and the next load finds the whole new build.
# The copy is written beside the destination, compared with the build, flushed to disk and renamed
# over the old file, each step checked; on any failure the old file stays as it was and the copy goes.
# Usage: scripts/install-plugin.sh <built library> <destination>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <built library> <destination>" >&2; exit 2; }
source=$1
destination=$2
folder=$(dirname "$destination")

fail() { echo "install: $* ($destination is left as it was)" >&2; exit 1; }

[ -f "$source" ] || fail "no built library at $source"
mkdir -p "$folder" || fail "cannot make $folder"
partial=$(mktemp "$folder/.$(basename "$destination").XXXXXX") || fail "cannot write in $folder"
trap 'rm -f "$partial"' EXIT

cp "$source" "$partial" || fail "could not write the copy $partial"
chmod 755 "$partial" || fail "could not make $partial readable"
cmp -s "$source" "$partial" || fail "the copy $partial differs from $source"
sync "$partial" || fail "could not flush $partial to disk"
mv -fT "$partial" "$destination" || fail "could not rename $partial to $destination"
trap - EXIT
# The rename itself reaches the disk.
sync "$folder" || { echo "install: $destination is installed, but its folder could not be flushed" >&2; exit 1; }
echo "installed $destination"
