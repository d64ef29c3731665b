#!/usr/bin/env bash
# Checks a Debian package built by `scripts/dev.sh package` (CI runs this
# right after it): its files are exactly what the install rules put under
# /usr plus Debian's own documents; its runtime dependencies were computed;
# every package the project lists for running the program is a build
# dependency or one the package depends on or recommends; lintian finds no
# error or warning; its desktop entry and AppStream metadata validate. Then
# the installed end-to-end test runs on the package's files, unpacked into a
# temporary folder. Everything it writes stays in that temporary folder.
#   package_deb.sh <barwiki_*.deb> <configured and built build folder>
set -euo pipefail
source="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
deb="$1"
build="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

echo "package: $deb"
[ -f "$deb" ] || { echo "FAIL: no package at $deb" >&2; exit 1; }

# ---------------------------------------------------------------- files
# What the install rules stage for /usr, and what the package holds, as
# sorted lists of files and links (folders aside).
DESTDIR="$work/stage" cmake -DBUILD="$build" -DPREFIX=/usr -DMANIFEST="$work/install_manifest.txt" \
    -P "$source/tests/stage_install.cmake" >/dev/null
(cd "$work/stage" && find . ! -type d | sed 's|^\./||') | sort >"$work/installed"
dpkg-deb -x "$deb" "$work/deb"
(cd "$work/deb" && find . ! -type d | sed 's|^\./||') | sort >"$work/packaged"

# Debian adds its documents, compresses the manual pages and ships the
# lintian overrides; nothing else may differ.
sed -E 's|^(usr/share/man/.*\.1)$|\1.gz|' "$work/installed" \
    | cat - <(printf '%s\n' usr/share/doc/barwiki/changelog.gz usr/share/doc/barwiki/copyright \
                             usr/share/lintian/overrides/barwiki) \
    | sort >"$work/expected"
if ! diff -u "$work/expected" "$work/packaged" >"$work/files.diff"; then
    fail "the package's files differ from the installed ones (- expected, + packaged):"
    cat "$work/files.diff" >&2
fi
grep -q '^usr/bin/barwiki$' "$work/packaged" || fail "no usr/bin/barwiki in the package"
grep -q '^usr/share/barwiki/Obrazki/[^/]*/[^/]*\.\(png\|gif\|bmp\)$' "$work/packaged" \
    || fail "no sample pictures in the package"
grep -q '^usr/share/barwiki/pomoc/index.htm$' "$work/packaged" || fail "no help page in the package"

# Files belong to root and are not writable by others.
if dpkg-deb -c "$deb" | awk '$2 != "root/root" || (substr($1, 1, 1) != "l" && substr($1, 9, 1) == "w")' | grep .; then
    fail "files with other owners or writable by everyone"
fi

# ------------------------------------------------------------- control
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
case "$depends" in *'${'*) fail "unsubstituted variable in Depends: $depends" ;; esac
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libbotan-2-19 libpng16-16; do
    grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib (from dpkg-shlibdeps)"
done
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg-architecture -qDEB_HOST_ARCH)" ] \
    || fail "Architecture is $(dpkg-deb -f "$deb" Architecture)"

# What building needs is debian/control's Build-Depends itself (setup.sh
# installs from it). A package scripts/packages.txt adds for running the
# program (Qt's own translations) is one the binary package depends on or
# recommends; g++ comes with build-essential, which every Debian build has.
build_depends="$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$source/debian/control")"
runtime="$depends, $(dpkg-deb -f "$deb" Recommends)"
while read -r pkg _; do
    case "$pkg" in ''|'#'*|g++) continue ;; esac
    grep -qE "(^|[ ,:])$pkg( |,|$)" <<<"$build_depends" \
        || grep -qE "(^|, )$pkg( |,|$)" <<<"$runtime" \
        || fail "debian/control lists $pkg (scripts/packages.txt) neither in Build-Depends nor in the package's Depends or Recommends"
done <"$source/scripts/packages.txt"

# ----------------------------------------------------- lintian, validators
echo "lintian:"
lintian_status=0
lintian --fail-on error,warning --info --display-info --show-overrides "$deb" >"$work/lintian.txt" 2>&1 \
    || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.txt" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors or warnings (exit status $lintian_status)"
report="$(desktop-file-validate "$work/deb/usr/share/applications/pl.novapp.barwiki.desktop" 2>&1)" \
    || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net --pedantic "$work/deb/usr/share/metainfo/pl.novapp.barwiki.metainfo.xml" \
    >"$work/appstream.txt" 2>&1 || fail "appstreamcli validate: $(cat "$work/appstream.txt")"

# ------------------------------------------------------ file types
# Barwiki is offered for pictures and PDF documents but takes no type from a
# program that already handles it. Debian's own tools, on copies of the
# system's desktop entries and mailcap entries (ImageMagick's display and
# MuPDF, scripts/packages-package.txt) with and without the package's:
# xdg-mime's default, and the first program in the mailcap update-mime makes.
types="image/jpeg image/png application/pdf"
mimetypes() { # before|after
    local side="$work/mime-$1"
    mkdir -p "$side/share/applications" "$side/packages" "$side/home" "$side/config"
    cp /usr/share/applications/display-im6.q16.desktop /usr/share/applications/mupdf.desktop \
        "$side/share/applications/"
    cp /usr/lib/mime/packages/imagemagick-6.q16 /usr/lib/mime/packages/mupdf "$side/packages/"
    if [ "$1" = after ]; then
        cp "$work"/deb/usr/share/applications/*.desktop "$side/share/applications/"
        cp "$work"/deb/usr/lib/mime/packages/* "$side/packages/"
    fi
    update-desktop-database "$side/share/applications"
    sed -e "s|\"/usr/lib/mime/packages\"|\"$side/packages\"|" \
        -e "s|\"/usr/share/applications\"|\"$side/share/applications\"|" \
        -e "s|\"/etc/mailcap\"|\"$side/mailcap\"|" -e "s|\"/etc/mailcap.order\"|\"$side/order\"|" \
        -e "s|\"/etc/update-mime.conf\"|\"$side/conf\"|" \
        /usr/sbin/update-mime >"$side/update-mime"
    perl "$side/update-mime"
    for type in $types; do
        printf '%s xdg-mime: %s\n' "$type" "$(env -i PATH="$PATH" HOME="$side/home" \
            XDG_CONFIG_HOME="$side/config" XDG_CONFIG_DIRS="$side/config" \
            XDG_DATA_HOME="$side/home" XDG_DATA_DIRS="$side/share" xdg-mime query default "$type")"
        printf '%s mailcap: %s\n' "$type" "$(grep -m 1 "^$type;" "$side/mailcap" | cut -d ';' -f 2)"
    done >"$side/defaults"
}
mimetypes before
mimetypes after
echo "file types with the package:"
cat "$work/mime-after/defaults"
diff -u "$work/mime-before/defaults" "$work/mime-after/defaults" >"$work/mime.diff" \
    || fail "installing Barwiki changes a default program: $(cat "$work/mime.diff")"
for type in $types; do
    grep -q "^$type=.*pl\.novapp\.barwiki\.desktop" "$work/mime-after/share/applications/mimeinfo.cache" \
        || fail "Barwiki is not offered for $type (Open with)"
    grep -q "^$type; barwiki " "$work/mime-after/mailcap" || fail "no mailcap entry of Barwiki's for $type"
done

# --------------------------------------------- the package's program runs
/usr/bin/python3 "$source/tests/e2e/installed_test.py" deb "$deb" || fail "the installed end-to-end test"

[ "$failures" -eq 0 ] || { echo "$failures problem(s) with the package" >&2; exit 1; }
echo "package as expected"
