#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks what it holds:
# the two programs, the desktop entry, the icons, the metainfo, the man
# pages and the copyright file, the library dependencies, that the desktop
# files and the man pages validate, that the man pages carry the version,
# and that the license is named where people look for it.
#   packaging_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/zanthe_*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')

failed=0
for path in \
    ./usr/bin/zanthe \
    ./usr/bin/zanthe-search \
    ./usr/share/applications/org.zanthe.Zanthe.desktop \
    ./usr/share/metainfo/org.zanthe.Zanthe.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.zanthe.Zanthe.svg \
    ./usr/share/icons/hicolor/48x48/apps/org.zanthe.Zanthe.png \
    ./usr/share/icons/hicolor/128x128/apps/org.zanthe.Zanthe.png \
    ./usr/share/icons/hicolor/256x256/apps/org.zanthe.Zanthe.png \
    ./usr/share/man/man1/zanthe.1 \
    ./usr/share/man/man1/zanthe-search.1 \
    ./usr/share/doc/zanthe/copyright; do
    grep -qx -- "$path" <<<"$contents" || { echo "missing from the package: $path"; failed=1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || { echo "Depends lacks Qt 6 Widgets: $depends"; failed=1; }

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/org.zanthe.Zanthe.desktop" || failed=1
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.zanthe.Zanthe.metainfo.xml" || failed=1
# Each man page formats without a warning, names the version of the
# packaged programs in its footer, has no placeholder left and points to
# the other page.
project_version=$("$work/root/usr/bin/zanthe-search" --version | sed -n '1s/^zanthe-search (zanthe) //p')
for page in zanthe zanthe-search; do
    file="$work/root/usr/share/man/man1/$page.1"
    warnings=$(groff -man -ww -z "$file" 2>&1)
    [ -z "$warnings" ] || { echo "man page $page: $warnings"; failed=1; }
    text=$(groff -man -Tutf8 -P-cbou "$file" 2>/dev/null)
    grep -q "^zanthe $project_version  .*  ${page^^}(1)\$" <<<"$text" ||
        { echo "man page $page: no footer with version '$project_version'"; failed=1; }
    ! grep -q '@' "$file" || { echo "man page $page: a placeholder is left: $(grep '@' "$file")"; failed=1; }
done
grep -q '^\.BR zanthe\\-search (1)' "$work/root/usr/share/man/man1/zanthe.1" || { echo "zanthe(1) does not point to zanthe-search(1)"; failed=1; }
grep -q '^\.BR zanthe (1)' "$work/root/usr/share/man/man1/zanthe-search.1" || { echo "zanthe-search(1) does not point to zanthe(1)"; failed=1; }

# The license: the copyright file holds the text of LICENSE below its title,
# the metainfo and the packaged driver's --version name it.
license=$(dirname "$0")/../LICENSE
copyright="$work/root/usr/share/doc/zanthe/copyright"
awk '/^License: Expat$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' "$copyright" | sed -e 's/^ //' -e 's/^\.$//' >"$work/license"
tail -n +3 "$license" | cmp -s - "$work/license" || { echo "the copyright file does not hold LICENSE"; failed=1; }
grep -q '^Files: \*$' "$copyright" || { echo "the copyright file covers no files"; failed=1; }
grep -q '<project_license>MIT</project_license>' "$work/root/usr/share/metainfo/org.zanthe.Zanthe.metainfo.xml" ||
    { echo "the metainfo names no license"; failed=1; }
version=$("$work/root/usr/bin/zanthe-search" --version)
grep -q '^zanthe-search (zanthe) ' <<<"$version" || { echo "--version: $version"; failed=1; }
grep -q '^License: MIT\.' <<<"$version" || { echo "--version names no license: $version"; failed=1; }

[ "$failed" -eq 0 ] && echo "1 passed, 0 failed" || { echo "0 passed, 1 failed"; exit 1; }
