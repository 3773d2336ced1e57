#!/bin/bash
# wine-resources.sh WINDOWS_BUILD_DIR LINUX_ICON VERSION
# What Explorer shows of vantor.exe and what the zip holds besides the game: the program's
# resources (wrestool lists an icon, the version information and a manifest, and takes them out
# again); the icon is the one the Linux build drew, image for image; the version strings name the
# program, its version and its licence; the manifest asks for per-monitor DPI awareness and the
# common controls and names the supported systems. The zip carries README.txt (the controls, where
# the settings go) and LICENSE.txt, with Windows line ends, and the console font's licence.
set -u
. "$(dirname "$0")/wine-env.sh" "$1"
ico="$2"
version="$3"
for tool in wrestool unzip strings; do
    command -v $tool > /dev/null || { echo "$tool is missing (tools/install-deps.sh installs it)"; exit 1; }
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
exe="$windir/vantor.exe"

wrestool -l "$exe" > "$root/resources.txt"
cat "$root/resources.txt"
for type in '--type=3 ' '--type=14 --name=101 ' '--type=16 ' '--type=24 '; do
    grep -q -- "^$type" "$root/resources.txt" || fail "vantor.exe has no resource $type"
done

# wrestool writes the icon file out again (followed by a copy of the group's directory).
wrestool -x --type=14 --name=101 "$exe" > "$root/icon.ico" 2> /dev/null
head -c "$(stat -c %s "$ico")" "$root/icon.ico" | cmp -s - "$ico" || fail "icon 101 of vantor.exe is not $ico"
# The sizes Windows picks from: 16 to 256 pixels, 32 bits each.
if command -v icotool > /dev/null; then
    icotool -l "$root/icon.ico"
    for size in 16 24 32 48 64 256; do
        grep -q -- "--width=$size --height=$size --bit-depth=32" <(icotool -l "$root/icon.ico") ||
            fail "the icon has no $size-pixel image"
    done
fi

wrestool -x --raw --type=16 "$exe" > "$root/version.bin" 2> /dev/null
strings -el -n 3 "$root/version.bin" > "$root/version.txt"
value() { grep -A1 -x "$1" "$root/version.txt" | tail -1; }
[ "$(value ProductName)" = Vantor ] || fail "ProductName is \"$(value ProductName)\""
[ "$(value ProductVersion)" = "$version" ] || fail "ProductVersion is \"$(value ProductVersion)\""
[ "$(value FileVersion)" = "$version" ] || fail "FileVersion is \"$(value FileVersion)\""
[ "$(value OriginalFilename)" = vantor.exe ] || fail "OriginalFilename is \"$(value OriginalFilename)\""
value LegalCopyright | grep -q "MIT" || fail "the copyright string names no licence"
value FileDescription | grep -q "^Vantor" || fail "the file description is \"$(value FileDescription)\""

wrestool -x --raw --type=24 "$exe" > "$root/manifest.xml" 2> /dev/null
for want in 'PerMonitorV2' 'true/pm' 'Microsoft.Windows.Common-Controls' \
            '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'; do
    grep -qF -- "$want" "$root/manifest.xml" || fail "the manifest lacks $want"
done

zip="$windir/vantor-windows.zip"
unzip -Z1 "$zip" > "$root/zip.txt" || fail "the zip cannot be read"
for f in vantor.exe tunara.dll README.txt LICENSE.txt fonts/LICENSE-LiberationSans.txt data/level1.dat; do
    grep -qx "$f" "$root/zip.txt" || fail "the zip lacks $f"
done
unzip -p "$zip" README.txt > "$root/README.txt"
for want in "Vantor $version" 'Right Ctrl' 'F3' 'Escape' 'settings.ini' '%APPDATA%\vantor\' 'LICENSE.txt'; do
    grep -qF -- "$want" "$root/README.txt" || fail "the zip's README lacks \"$want\""
done
unzip -p "$zip" LICENSE.txt > "$root/LICENSE.txt"
grep -q '^MIT License' "$root/LICENSE.txt" || fail "the zip's LICENSE.txt is not the MIT licence"
for f in README.txt LICENSE.txt; do
    [ "$(grep -c $'\r$' "$root/$f")" -eq "$(wc -l < "$root/$f")" ] || fail "$f has lines without Windows line ends"
done
[ $status -eq 0 ] && echo "ok: vantor.exe carries its icon, version and manifest; the zip its README and licence"
exit $status
