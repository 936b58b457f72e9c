#!/usr/bin/env bash
# Drives the real window through the desktop accessibility bus (AT-SPI), as a
# screen reader or a test robot would: on a virtual X display, with its own
# session bus, HOME and XDG folders in a scratch folder.  Not part of
# ./test.sh; run it after a change to what the window shows.
#   scripts/atspi-check.sh        # builds zelvaran, prints PASS/FAIL per check
#   ZELVARAN_PROGRAM=/usr/bin/zelvaran scripts/atspi-check.sh   # checks that program
set -euo pipefail
ZELVARAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ZELVARAN_ROOT/scripts/setup.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}" xvfb xauth dbus-daemon at-spi2-core python3-pyatspi \
    gir1.2-atspi-2.0 libxcb-cursor0
program=${ZELVARAN_PROGRAM:-}
if [ -z "$program" ]; then
    zelvaran_build "$ZELVARAN_ROOT/build" Release zelvaran
    program="$ZELVARAN_ROOT/build/bin/zelvaran"
fi

scratch=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"

# A display number of our own: Xvfb writes the one it took.
exec 3<> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
display=":$(head -n1 "$scratch/display")"

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_STATE_HOME="$scratch/state"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" DISPLAY="$display"
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The session bus starts the accessibility bus when the window asks for it;
# the buses' own chatter goes to a log, the checks' output (errors included)
# to the terminal.
status=0
dbus-run-session -- sh -c 'exec /usr/bin/python3 "$0" "$1" "$2" 2>&1' \
    "$ZELVARAN_ROOT/scripts/atspi-check.py" "$program" "$scratch" \
    2>"$scratch/bus.log" || status=$?
exit "$status"
