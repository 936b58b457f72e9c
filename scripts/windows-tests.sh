#!/usr/bin/env bash
# The Windows leg: cross-builds the core, the command line and the core's
# tests for 64-bit Windows with MinGW-w64 into build-win/ (with Qt's core and
# test libraries built for Windows by scripts/build-qt-mingw.sh the first
# time), and runs the tests under Wine through CTest.  Cases that need what
# Wine or Windows cannot give skip with their reason; the skips and the test
# programs not built for Windows are listed and counted at the end.
#
#   scripts/windows-tests.sh [CTEST_OPTION...]
set -euo pipefail
ZELVARAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ZELVARAN_ROOT/scripts/setup.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}" "${ZELVARAN_WINDOWS_PACKAGES[@]}"
build="$ZELVARAN_ROOT/build-win"
qt="$build/qt-mingw"
"$ZELVARAN_ROOT/scripts/build-qt-mingw.sh" "$qt"

start=$SECONDS
cmake -S "$ZELVARAN_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ZELVARAN_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_FIND_ROOT_PATH="$qt" -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
    -DZELVARAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel
echo "Windows build: $((SECONDS - start)) s" >&2

# Wine's own folder, made once per build folder; its first start takes a
# while.  Wine refuses a folder owned by another user, hence one per user.
export WINEPREFIX="$build/wine-$(id -u)" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
    wineserver --wait
fi

start=$SECONDS
log=$(mktemp)
status=0
# Verbose, for the skip lines of the passing tests too.
(cd "$build" && ctest --output-on-failure -V --parallel "$(nproc)" "$@") >"$log" 2>&1 || status=$?
wineserver --kill 2>/dev/null || true
# The summary and the failures as CTest gives them without -V.
grep -E '^(\s*[0-9]+/[0-9]+ Test|[0-9]+% tests passed|Total Test time|The following tests|\s+[0-9]+ - )' "$log" || true
if [ "$status" -ne 0 ]; then
    echo "Output of the failing tests:" >&2
    grep -E '^[0-9]+: (FAIL!|   Loc:|QFATAL|QWARN)' "$log" >&2 || true
fi
echo "Tests under Wine: $((SECONDS - start)) s"

skips=$(grep -cE '^[0-9]+: SKIP   :' "$log" || true)
echo "Skipped under Wine: $skips"
grep -E '^[0-9]+: SKIP   :' "$log" | sed -E 's/^[0-9]+: SKIP   : /  /' || true
notBuilt="$build/tests/not-on-windows.txt"
if [ -s "$notBuilt" ]; then
    echo "Test programs not built for Windows: $(wc -l <"$notBuilt")"
    sed 's/^/  /' "$notBuilt"
fi
rm -f "$log"
exit "$status"
