#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a built tree, unpacks it into a temporary root and checks
# that a desktop finds the program, its menu entry, its icon, its AppStream metadata and the type
# of network files.
# Usage: check-package.sh BUILD_DIR
set -eu
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
set -- "$work"/out/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single .deb: $*"
deb=$1

[ "$(dpkg-deb -f "$deb" Package)" = ormasto ] || fail "package name is not ormasto"
[ "$(dpkg-deb -f "$deb" Section)" = science ] || fail "the section is not science"
# libqt6widgets6 and libqt6charts6 (the charts of the analysis window and the capacity
# experiment) come from dpkg-shlibdeps, the others are loaded at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libqt6charts6 qt6-translations-l10n fonts-dejavu-core fonts-liberation2 fonts-urw-base35; do
    echo "$depends" | grep -q "$dep" || fail "Depends lacks $dep: $depends"
done

dpkg-deb -x "$deb" "$work/root"
usr=$work/root/usr
# The program looks for the metafile helper in ../libexec/ormasto from its own folder.
for program in bin/ormasto bin/ormasto-experiment libexec/ormasto/ormasto-metafile; do
    [ -x "$usr/$program" ] || fail "no program usr/$program"
    if ldd "$usr/$program" | grep -q 'not found'; then
        fail "usr/$program links a library that is missing: $(ldd "$usr/$program" | grep 'not found')"
    fi
done

# The command-line experiment runs from the package as it is.
"$usr/bin/ormasto-experiment" --columns 3 --rows 3 --patterns 1:2:1 --trials 2 --seed 1 |
    head -n 1 | grep -qx 'P,P/N,mean_overlap,perfect_share,mean_updates' ||
    fail "the unpacked ormasto-experiment wrote no table"

# The Python module imports from the package as it is, with Debian's Python and numpy.
if grep -qx 'ORMASTO_PYTHON:BOOL=ON' "$build_dir/CMakeCache.txt"; then
    for dep in python3-numpy 'python3 (>= '; do
        echo "$depends" | grep -qF "$dep" || fail "Depends lacks $dep: $depends"
    done
    [ -f "$usr/lib/python3/dist-packages/ormasto.pyi" ] || fail "no type stubs ormasto.pyi"
    PYTHONPATH=$usr/lib/python3/dist-packages /usr/bin/python3 -c '
import ormasto
assert ormasto.__file__.startswith("'"$usr"'/lib/python3/dist-packages/"), ormasto.__file__
net = ormasto.Net(4, 3)
net.init_patterns(1)
net.store_pattern(0)
net.learn()
assert net.propagate(seed=1)["flips"] == 0
assert ormasto.letters("A", 5, 5).shape == (1, 5, 5)
' || fail "the unpacked Python module does not import and run"
fi

desktop=$usr/share/applications/ormasto.desktop
[ -f "$desktop" ] || fail "no desktop entry"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
grep -qx 'Exec=ormasto %f' "$desktop" || fail "the desktop entry does not start ormasto with a file"
grep -qx 'MimeType=application/x-ormasto;' "$desktop" ||
    fail "the desktop entry does not open network files"
grep -qx 'Icon=ormasto' "$desktop" || fail "the desktop entry does not name the icon ormasto"

icons=$usr/share/icons/hicolor
[ -f "$icons/scalable/apps/ormasto.svg" ] || fail "no scalable icon"
for size in 48 64 128 256; do
    png=$icons/${size}x$size/apps/ormasto.png
    [ -f "$png" ] || fail "no $size px icon"
    # The PNG header holds width and height as big-endian 32-bit numbers from byte 16 on.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4, $7 * 256 + $8 }')
    [ "$dims" = "$size $size" ] || fail "the $size px icon is $dims pixels"
done

metainfo=$usr/share/metainfo/ormasto.metainfo.xml
[ -f "$metainfo" ] || fail "no AppStream metadata"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metadata"
grep -q '<launchable type="desktop-id">ormasto.desktop</launchable>' "$metainfo" ||
    fail "the metadata does not launch ormasto.desktop"
grep -q '<mediatype>application/x-ormasto</mediatype>' "$metainfo" ||
    fail "the metadata does not name the type of network files"

grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
    fail "the metadata does not name the licence GPL-3.0-or-later"

# The copyright file in Debian's machine-readable format: every file under the GPL, version 3
# or later, the licence text found where Debian keeps it.
copyright=$usr/share/doc/ormasto/copyright
[ -f "$copyright" ] || fail "no copyright file"
/usr/bin/python3 - "$copyright" <<'PYTHON' || fail "the copyright file is not as Debian reads it"
import sys
from debian import copyright

with open(sys.argv[1], encoding="utf-8") as f:
    c = copyright.Copyright(f, strict=True)
assert c.header.upstream_name == "Ormasto", c.header.upstream_name
files = c.find_files_paragraph("usr/bin/ormasto")
assert files is not None, "no Files paragraph covers the program"
assert files.license.synopsis == "GPL-3+", files.license.synopsis
texts = [p.license.text for p in c.all_license_paragraphs() if p.license.synopsis == "GPL-3+"]
text = files.license.text or (texts[0] if texts else "")
assert "/usr/share/common-licenses/GPL-3" in text, "the licence text is not referred to"
PYTHON

# The type of network files, as a desktop's database learns it: in a staging folder, never in
# the system's.
mime=$usr/share/mime/packages/ormasto.xml
[ -f "$mime" ] || fail "no shared-mime-info file"
xmllint --noout "$mime" || fail "xmllint rejects the shared-mime-info file"
mkdir -p "$work/mime/packages"
cp "$mime" "$work/mime/packages/"
update-mime-database "$work/mime" >"$work/mime.log" 2>&1 || {
    cat "$work/mime.log" >&2
    fail "update-mime-database rejects the shared-mime-info file"
}
grep -qi 'warning\|error' "$work/mime.log" && { cat "$work/mime.log" >&2; fail "update-mime-database warns"; }
grep -qx '50:application/x-ormasto:\*\.ormasto' "$work/mime/globs2" || fail "no glob *.ormasto"
grep -aq '^\[50:application/x-ormasto\]$' "$work/mime/magic" || fail "no magic for application/x-ormasto"
grep -aq '^>0=.*Ormasto-Netz $' "$work/mime/magic" || fail "the magic does not match the first line"
mkdir -p "$work/applications"
cp "$desktop" "$work/applications/"
update-desktop-database "$work/applications" || fail "update-desktop-database rejects the desktop entry"
grep -qx 'application/x-ormasto=ormasto.desktop;' "$work/applications/mimeinfo.cache" ||
    fail "the desktop does not open network files with ormasto"

# The unpacked program starts on an X display and gives its window the icon.
cat >"$work/start.sh" <<'SCRIPT'
set -u
"$1" >"$2" 2>&1 &
pid=$!
window=""
tries=0
while [ -z "$window" ] && [ "$tries" -lt 300 ] && kill -0 "$pid" 2>/dev/null; do
    sleep 0.2
    window=$(xdotool search --onlyvisible --name '^QIVRA$' 2>/dev/null | head -n 1)
    tries=$((tries + 1))
done
status=0
if [ -z "$window" ]; then
    echo "FAIL: the program showed no main window" >&2
    status=1
elif ! xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (48 x 48)'; then
    echo "FAIL: the main window has no 48 px icon" >&2
    status=1
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit "$status"
SCRIPT
XDG_RUNTIME_DIR=$work xvfb-run -a sh "$work/start.sh" "$usr/bin/ormasto" "$work/program.log" ||
    { cat "$work/program.log" >&2; fail "the unpacked program did not start with its icon"; }
