#!/bin/bash
# wine-logpipe.sh WINDOWS_BUILD_DIR
# The log channel on Windows: a stand-in viewer (logpipeprobe.exe) listens on the user's named pipe
# and receives the program's diagnostic lines.
set -u
. "$(dirname "$0")/wine-env.sh" "$1"
[ -x "$windir/logpipeprobe.exe" ] || { echo "$windir/logpipeprobe.exe is missing (make windows)"; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cd "$root"
printf 'wait 20\n' > script.txt
timeout 120 "$wine" "$windir/logpipeprobe.exe" "$windir/vantor.exe" --headless --script script.txt \
    < /dev/null > out.txt 2>&1
status=$?
cat out.txt
[ $status -eq 0 ] || { echo "the program or the probe failed ($status)"; exit 1; }
grep -q "^line: SwitchMusic .*tunara.dll" out.txt || { echo "the viewer received no line"; exit 1; }
echo "ok: the diagnostic lines reach a viewer of the same user"
