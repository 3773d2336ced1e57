#!/bin/bash
# wine-files.sh WINDOWS_BUILD_DIR
# The Windows platform's files and folders (safe replacement files, writable folders, the per-user
# folders), checked by filesprobe.exe in an empty folder under Wine.
set -u
. "$(dirname "$0")/wine-env.sh" "$1"
[ -x "$windir/filesprobe.exe" ] || { echo "$windir/filesprobe.exe is missing (make windows)"; exit 1; }
root=$(mktemp -d)
trap 'chmod -R u+w "$root"; rm -rf "$root"' EXIT
mkdir "$root/dir"
cd "$root"
timeout 60 "$wine" "$windir/filesprobe.exe" "$("$wine" winepath -w "$root/dir" 2> /dev/null)" < /dev/null > out.txt 2>&1
status=$?
cat out.txt
[ $status -eq 0 ] || { echo "the probe failed ($status)"; exit 1; }
echo "ok: replacement files and folders behave on Windows"
