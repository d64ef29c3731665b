#!/bin/sh
# Runs one test program with a home folder of its own, removed afterwards, so
# that nothing a test writes through the home folder (settings, caches, the
# folders Qt's test mode uses) lands in the home of whoever runs the tests.
home=$(mktemp -d "${TMPDIR:-/tmp}/barwiki-test-home-XXXXXX") || exit 1
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
    XDG_DATA_HOME=$home/.local/share "$@"
status=$?
rm -rf "$home"
exit $status
