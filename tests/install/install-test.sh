#!/bin/bash
# The package as a user gets it: cpack builds the .deb from the build folder, dpkg -x unpacks it
# into an empty root, the program folder is made read-only, and the installed program (started
# through /usr/games/vantor from an unrelated folder) plays two scripted headless runs with the
# per-user folders pointed into the test folder.
# Usage: install-test.sh BUILD_DIR. Exits 77 (skipped) without dpkg-deb or cpack.
set -u
build="$1"
command -v dpkg-deb >/dev/null 2>&1 && command -v cpack >/dev/null 2>&1 || exit 77

root=$(mktemp -d)
trap 'chmod -R u+w "$root" 2>/dev/null; rm -rf "$root"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

version=$("$build/vantor" --version | sed -n 's/^Vantor //p')
[ -n "$version" ] || { echo "vantor --version printed no version"; exit 1; }
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$root/pkg" > "$root/cpack.txt" 2>&1 ||
    { cat "$root/cpack.txt"; exit 1; }
deb="$root/pkg/vantor_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no $deb"; ls "$root/pkg"; exit 1; }
dpkg-deb -f "$deb" Package Version Architecture Depends

fs="$root/fs"
dpkg-deb -x "$deb" "$fs" || { echo "dpkg-deb -x failed"; exit 1; }
prog="$fs/usr/lib/games/vantor"
for f in usr/lib/games/vantor/vantor usr/lib/games/vantor/tunara.so usr/lib/games/vantor/images/objects.igf \
         usr/lib/games/vantor/images/font.igf usr/lib/games/vantor/sounds/shot.wav \
         usr/lib/games/vantor/sounds/menu.ogg usr/lib/games/vantor/data/level1.dat \
         usr/lib/games/vantor/data/level4.dat usr/share/man/man6/vantor.6.gz \
         usr/share/doc/vantor/copyright usr/share/doc/vantor/changelog.gz \
         usr/share/applications/org.vantor.Vantor.desktop usr/share/metainfo/org.vantor.Vantor.metainfo.xml \
         usr/share/icons/hicolor/16x16/apps/org.vantor.Vantor.png \
         usr/share/icons/hicolor/256x256/apps/org.vantor.Vantor.png; do
    [ -s "$fs/$f" ] || fail "the package lacks $f"
done
[ "$(readlink "$fs/usr/games/vantor")" = "../lib/games/vantor/vantor" ] || fail "usr/games/vantor is not a link to the program"
grep -q '^Exec=vantor$' "$fs/usr/share/applications/org.vantor.Vantor.desktop" || fail "the desktop entry does not start vantor"

chmod -R a-w "$prog"
mkdir -p "$root/home" "$root/work"
cd "$root/work"
run() { # script text; runs the installed program with the per-user folders in the test folder
    printf '%b' "$1" > "$root/s.txt"
    HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
        timeout 60 "$fs/usr/games/vantor" --headless --script "$root/s.txt" --trace "$root/t.txt" > "$root/out.txt" 2>&1
}

[ "$("$fs/usr/games/vantor" --version)" = "Vantor $version" ] || fail "--version through /usr/games/vantor"
"$fs/usr/games/vantor" --help | grep -q -- '--script FILE' || fail "--help"

# First run: the editor changes a tile of level 1 and saves it (F2), a screenshot (F3), and the
# menu key 5 chooses the window scale.
run 'wait 5\ntap E\nwait 5\ntap 78\ntap 78\ntap 78\nmouse 40 40\nclick left\nwait 2\ntap F2\nwait 5\ntap F3\nwait 2\ntap Escape\nwait 3\ntap 5\nwait 2\n'
[ $? -eq 0 ] || { fail "the installed game's first run"; cat "$root/out.txt"; }
grep -q 'state=GSEdit' "$root/t.txt" || fail "the editor did not open"
settings="$root/config/vantor/settings.ini"
edited="$root/data/vantor/data/level1.dat"
[ -f "$settings" ] || fail "no settings in \$XDG_CONFIG_HOME/vantor"
grep -q '^Control.Fire=' "$settings" || fail "the settings lack the key bindings"
grep -q '^Settings.WindowScale=5' "$settings" || fail "the window scale was not kept"
[ -f "$edited" ] || fail "the edited level is not in \$XDG_DATA_HOME/vantor/data"
cmp -s "$edited" "$prog/data/level1.dat" && fail "the saved level is the shipped one"
[ -f "$root/data/vantor/shot.igf" ] || fail "the screenshot is not in \$XDG_DATA_HOME/vantor"
[ -f "$root/data/vantor/shot.png" ] || fail "the screenshot's PNG is not in \$XDG_DATA_HOME/vantor"
[ -z "$(ls -A "$root/work")" ] || fail "files were written into the working folder: $(ls -A "$root/work")"

# Second run: a key the program does not know stays in the file; the editor opens the edited
# level (not the shipped one) and saves it unchanged.
printf 'Custom.Note=kept\r\n' >> "$settings"
cp "$edited" "$root/edited-before.dat"
run 'wait 5\ntap E\nwait 5\ntap F2\nwait 5\ntap Escape\nwait 3\n'
[ $? -eq 0 ] || { fail "the installed game's second run"; cat "$root/out.txt"; }
grep -q '^Custom.Note=kept' "$settings" || fail "an unknown settings key was dropped"
cmp -s "$edited" "$root/edited-before.dat" || fail "the editor did not prefer the edited level"

[ $status -eq 0 ] && echo "ok: the package installs, and the installed game keeps its files in the per-user folders"
exit $status
