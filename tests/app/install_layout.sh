#!/usr/bin/env bash
# Installs a finished build into a temporary prefix and checks the layout a
# Linux user expects: the program with Obrazki/ and pomoc/ beside it in
# lib/barwiki, a relative launcher link in bin/, a valid desktop entry and the
# icons. Then stages an install for the prefix /usr under DESTDIR, as a
# package build does, and checks that the launcher still resolves there.
#   install_layout.sh <cmake> <build folder>
set -euo pipefail
cmake="$1"
build="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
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
    local lib="$root$prefix/lib/barwiki" bin="$root$prefix/bin" share="$root$prefix/share"

    # The program's folder holds the program and its two folders, nothing else.
    [ -f "$lib/barwiki" ] && [ -x "$lib/barwiki" ] || fail "no program at $lib/barwiki"
    local entries
    entries="$(cd "$lib" && ls -A | sort | tr '\n' ' ')"
    [ "$entries" = "Obrazki barwiki pomoc " ] || fail "$lib holds: $entries"

    # At least one picture folder with pictures in it.
    find "$lib/Obrazki" -mindepth 2 -maxdepth 2 -type f \
         \( -iname '*.png' -o -iname '*.gif' -o -iname '*.bmp' \) | grep -q . \
        || fail "no pictures in $lib/Obrazki/<folder>/"

    # The help document and every picture it shows, and nothing else.
    local stray
    stray="$(cd "$lib/pomoc" && find . -type f ! -path ./index.htm ! -path './obrazki/*.png')"
    [ -z "$stray" ] || fail "$lib/pomoc holds other files: $stray"
    local help="$lib/pomoc/index.htm"
    if [ -f "$help" ]; then
        grep -q '<meta charset="utf-8">' "$help" || fail "index.htm does not declare UTF-8"
        local src
        for src in $(grep -o 'src="[^"]*"' "$help" | sed 's/^src="//; s/"$//'); do
            [ -f "$lib/pomoc/$src" ] || fail "index.htm shows $src, which is not installed"
        done
    else
        fail "no help document at $help"
    fi

    # The launcher: a relative link that resolves to the program.
    if [ -L "$bin/barwiki" ]; then
        case "$(readlink "$bin/barwiki")" in
            /*) fail "the launcher link is absolute: $(readlink "$bin/barwiki")" ;;
        esac
        [ "$(readlink -f "$bin/barwiki")" = "$(readlink -f "$lib/barwiki")" ] \
            || fail "the launcher resolves to $(readlink -f "$bin/barwiki")"
    else
        fail "no launcher link at $bin/barwiki"
    fi

    # The desktop entry validates (hints are allowed) and starts the program by name.
    local desktop="$share/applications/barwiki.desktop"
    if [ -f "$desktop" ]; then
        local report
        report="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $report"
        if grep -E ': (error|warning):' <<<"$report"; then fail "the desktop entry has problems"; fi
        grep -qx 'Exec=barwiki' "$desktop" || fail "the desktop entry does not run barwiki"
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

command -v desktop-file-validate >/dev/null \
    || { echo "FAIL: desktop-file-validate is missing (desktop-file-utils, scripts/packages-test.txt)" >&2; exit 1; }

# A user's install into a prefix of their own.
"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
check_layout "" "$work/prefix"

# A package build's staged install.
DESTDIR="$work/stage" "$cmake" --install "$build" --prefix /usr >/dev/null
check_layout "$work/stage" /usr

[ "$failures" -eq 0 ] || { echo "$failures problem(s) in the installed layout" >&2; exit 1; }
echo "installed layout as expected"
