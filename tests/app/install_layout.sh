#!/usr/bin/env bash
# Installs a finished build into a temporary prefix and checks the layout a
# Linux user expects: the program in bin/, its sample pictures and help in
# share/barwiki/, a valid desktop entry, AppStream metadata, manual pages and
# the icons, and nothing else. Then stages an install for the prefix /usr
# under DESTDIR, as a package build does, and checks the same there.
#   install_layout.sh <cmake> <build folder>
set -euo pipefail
cmake="$1"
build="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# cmake --install, with the list of installed files kept in $work.
stage_install() { # <DESTDIR, or "" for none> <prefix>
    DESTDIR="$1" "$cmake" -DBUILD="$build" -DPREFIX="$2" -DMANIFEST="$work/install_manifest.txt" \
             -P "$(dirname "${BASH_SOURCE[0]}")/../stage_install.cmake" >/dev/null
}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Width and height of a PNG file, from its IHDR chunk.
png_size() {
    local b
    b=($(od -An -tu1 -j16 -N8 "$1"))
    echo "$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] ))x$(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] ))"
}

check_layout() { # <root of the installed tree> <prefix as installed>
    local root="$1" prefix="$2"
    local bin="$root$prefix/bin" share="$root$prefix/share"
    local data="$share/barwiki"

    # Every installed file is one of these; nothing else lands in lib/ or elsewhere.
    local stray
    stray="$(cd "$root$prefix" && find . ! -type d | sed 's|^\./||' | grep -Ev \
        '^(bin/barwiki|share/barwiki/(Obrazki/[^/]+/[^/]+|pomoc/index\.htm|pomoc/obrazki/[^/]+\.png)|share/applications/pl\.novapp\.barwiki\.desktop|lib/mime/packages/pl\.novapp\.barwiki|share/metainfo/pl\.novapp\.barwiki\.metainfo\.xml|share/icons/hicolor/[^/]+/apps/barwiki\.(png|svg)|share/man/(pl/)?man1/barwiki\.1)$' || true)"
    [ -z "$stray" ] || fail "unexpected files under $root$prefix: $stray"

    # The program itself, not a link: its data is found from its own folder.
    [ -f "$bin/barwiki" ] && [ ! -L "$bin/barwiki" ] && [ -x "$bin/barwiki" ] \
        || fail "no program at $bin/barwiki"
    local entries
    entries="$(cd "$data" && ls -A | sort | tr '\n' ' ')"
    [ "$entries" = "Obrazki pomoc " ] || fail "$data holds: $entries"

    # At least one picture folder with pictures in it.
    find "$data/Obrazki" -mindepth 2 -maxdepth 2 -type f \
         \( -iname '*.png' -o -iname '*.gif' -o -iname '*.bmp' \) | grep -q . \
        || fail "no pictures in $data/Obrazki/<folder>/"

    # The help document and every picture it shows.
    local help="$data/pomoc/index.htm"
    if [ -f "$help" ]; then
        grep -q '<meta charset="utf-8">' "$help" || fail "index.htm does not declare UTF-8"
        local src
        for src in $(grep -o 'src="[^"]*"' "$help" | sed 's/^src="//; s/"$//'); do
            [ -f "$data/pomoc/$src" ] || fail "index.htm shows $src, which is not installed"
        done
    else
        fail "no help document at $help"
    fi

    # The manual pages format without complaints.
    local page
    for page in "$share/man/man1/barwiki.1" "$share/man/pl/man1/barwiki.1"; do
        if [ -f "$page" ]; then
            local warnings
            warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
            [ -z "$warnings" ] || fail "$page: $warnings"
            # No Polish word cut at a line's end: groff's rules are English ones.
            local cut=""
            case "$page" in */pl/*)
                cut="$(LC_ALL=C.UTF-8 MANWIDTH=60 man -E UTF-8 -l "$page" 2>/dev/null | grep -E -- '(‐|-)$' || true)" ;;
            esac
            [ -z "$cut" ] || fail "$page cuts words at line ends: $cut"
        else
            fail "no manual page at $page"
        fi
    done

    # The AppStream metadata validates, without the network.
    local metainfo="$share/metainfo/pl.novapp.barwiki.metainfo.xml"
    if [ -f "$metainfo" ]; then
        appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.txt" 2>&1 \
            || fail "appstreamcli validate: $(cat "$work/appstream.txt")"
    else
        fail "no AppStream metadata at $metainfo"
    fi

    # The desktop entry validates without a word, not even a hint, and starts
    # the program by name.
    local desktop="$share/applications/pl.novapp.barwiki.desktop"
    if [ -f "$desktop" ]; then
        local report
        report="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $report"
        [ -z "$report" ] || fail "desktop-file-validate: $report"
        grep -qx 'Exec=barwiki %F' "$desktop" || fail "the desktop entry does not run barwiki with the files opened"
        grep -q '^MimeType=.*image/png;.*application/pdf;' "$desktop" || fail "the desktop entry does not open pictures and PDFs"
        grep -qx 'Icon=barwiki' "$desktop" || fail "the desktop entry does not name the icon barwiki"
    else
        fail "no desktop entry at $desktop"
    fi

    # The icons.
    local icons="$share/icons/hicolor"
    grep -q '<svg' "$icons/scalable/apps/barwiki.svg" 2>/dev/null \
        || fail "no scalable icon at $icons/scalable/apps/barwiki.svg"
    local n
    for n in 48 128 256; do
        local png="$icons/${n}x${n}/apps/barwiki.png"
        if [ -f "$png" ]; then
            [ "$(png_size "$png")" = "${n}x${n}" ] || fail "$png is $(png_size "$png")"
        else
            fail "no icon at $png"
        fi
    done
}

for tool in desktop-file-validate appstreamcli man; do
    command -v "$tool" >/dev/null \
        || { echo "FAIL: $tool is missing (scripts/packages-test.txt)" >&2; exit 1; }
done

# A user's install into a prefix of their own.
stage_install "" "$work/prefix"
check_layout "" "$work/prefix"

# A package build's staged install.
stage_install "$work/stage" /usr
check_layout "$work/stage" /usr

[ "$failures" -eq 0 ] || { echo "$failures problem(s) in the installed layout" >&2; exit 1; }
echo "installed layout as expected"
