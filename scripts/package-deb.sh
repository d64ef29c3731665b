#!/usr/bin/env bash
# Builds the Debian package of this tree with debhelper (debian/) and prints
# its path on the last line. Everything happens under the output folder
# (build/package unless given): the tree's files are copied there with their
# times and built from that copy, so the source tree stays clean; the copy's
# CMake build folder is kept between runs, so a second run rebuilds only what
# changed. Needs the build dependencies of debian/control and the packages
# of scripts/packages-package.txt.
#   scripts/package-deb.sh [output folder]
# DEB_BUILD_OPTIONS is passed on (parallel=2 unless it says otherwise).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/package}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
case "$out/" in
    "$root"/build/*) ;;
    "$root"/*) echo "package-deb.sh: the output folder must be outside the tree or under build/" >&2; exit 2 ;;
esac

# One package build at a time in this folder.
exec 9>"$out/.lock"
flock 9

version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
arch="$(dpkg-architecture -qDEB_HOST_ARCH)"
multiarch="$(dpkg-architecture -qDEB_HOST_GNU_TYPE)"
src="$out/barwiki-$version"
objdir="obj-$multiarch"          # where dh_auto_configure builds for cmake
kept="$out/$objdir"

# A fresh copy of the tree's files: tracked and new ones, not ignored ones
# (build/ among them). Times are kept, so the kept build folder sees only
# real changes.
[ -d "$src/$objdir" ] && { rm -rf "$kept"; mv "$src/$objdir" "$kept"; }
rm -rf "$src"
mkdir -p "$src"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard \
        | (cd "$root" && while IFS= read -r -d '' f; do
               [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"
           done) \
        | tar -C "$root" --null -T - -cf - | tar -C "$src" -xf -
else
    tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$src" -xf -
fi
[ -d "$kept" ] && mv "$kept" "$src/$objdir"

rm -f "$out"/barwiki_"$version"_*.deb "$out"/barwiki-dbgsym_"$version"_*.*deb \
      "$out"/barwiki_"$version"_*.buildinfo "$out"/barwiki_"$version"_*.changes

# Binary packages only, unsigned; no clean first, which would delete the kept
# build folder (the copy is fresh anyway).
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=2}"
log="$out/build.log"
echo "Building the Debian package in $src (log: $log)" >&2
if ! (cd "$src" && dpkg-buildpackage --build=binary --no-sign --no-pre-clean) >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "package-deb.sh: the package build failed; the whole log is $log" >&2
    exit 1
fi

deb="$out/barwiki_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "package-deb.sh: $deb was not made" >&2; exit 1; }
echo "$deb"
