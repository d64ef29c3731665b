#!/usr/bin/env bash
# Installs what is missing of the build dependencies in debian/control (its
# Build-Depends is the one list of what building Barwiki needs) and of the
# packages listed in the given package files (what the other jobs need
# besides: running, tests, benchmarks...). Does nothing (and needs no
# network) when all are present. When another apt or dpkg holds the package
# manager's lock, waits for it (up to ten minutes) instead of failing.
#   scripts/setup.sh [package list...]     (scripts/packages.txt when none)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
lock_timeout=600

installed() { # package
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true)" = "installed" ]
}

said_waiting=no
say_waiting() {
    [ "$said_waiting" = yes ] || echo "Waiting for another package manager (apt, dpkg) to finish..."
    said_waiting=yes
}

# apt-get waits for dpkg's lock by itself (DPkg::Lock::Timeout), silently:
# say so when another process holds it (fuser comes with psmisc; without it
# apt-get still waits).
apt_get() { # apt-get arguments...
    if command -v fuser >/dev/null \
       && fuser /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock >/dev/null 2>&1; then
        say_waiting
    fi
    "${sudo[@]}" apt-get -o "DPkg::Lock::Timeout=$lock_timeout" "$@"
}

# `apt-get update` does not wait for the lock of the package lists: it is
# tried again every few seconds while another process holds that lock.
updated=no
update() {
    [ "$updated" = yes ] && return 0
    local waited=0 out
    until out="$(apt_get update 2>&1)"; do
        if ! grep -q 'Could not get lock' <<<"$out" || [ "$waited" -ge "$lock_timeout" ]; then
            printf '%s\n' "$out" >&2
            return 1
        fi
        say_waiting
        sleep 5
        waited=$((waited + 5))
    done
    printf '%s\n' "$out"
    updated=yes
}

# dpkg-checkbuilddeps, which reads debian/control, comes with dpkg-dev.
if ! installed dpkg-dev; then
    echo "Installing: dpkg-dev"
    update
    apt_get install -y --no-install-recommends dpkg-dev
fi

# The build dependencies, as a package build checks them (build-essential,
# which brings the compiler, among them).
if ! (cd "$root" && dpkg-checkbuilddeps) 2>/dev/null; then
    echo "Installing the build dependencies of debian/control"
    update
    (cd "$root" && apt_get build-dep -y --no-install-recommends ./)
fi

lists=("$@")
[ ${#lists[@]} -gt 0 ] || lists=("$root/scripts/packages.txt")
wanted=()
for list in "${lists[@]}"; do
    while read -r pkg _; do
        case "$pkg" in ''|'#'*) continue ;; esac
        wanted+=("$pkg")
    done < "$list"
done

missing=()
for pkg in "${wanted[@]}"; do
    installed "$pkg" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
update
apt_get install -y --no-install-recommends "${missing[@]}"
