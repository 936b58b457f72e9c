#!/usr/bin/env bash
# The Windows leg: cross-builds the core, the command line and the core's
# tests for 64-bit Windows with MinGW-w64 into build-win/ (with Qt's core and
# test libraries built for Windows by scripts/build-qt-mingw.sh the first
# time), and runs the tests under Wine through CTest.  Cases that need what
# Wine or Windows cannot give skip with their reason; the skips and the test
# programs not built for Windows (tests/CMakeLists.txt: NOT_ON_WINDOWS, and
# NOT_YET_ON_WINDOWS for those still to be ported) are listed and counted at
# the end.  A program that fails to build fails the run, after the others
# have run.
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
# Qt's toolchain file finds the Qt built for Windows and the host's tools,
# then loads the project's own.
cmake -S "$ZELVARAN_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$ZELVARAN_ROOT/cmake/mingw-w64.cmake" \
    -DZELVARAN_CORE_ONLY=ON -DZELVARAN_BUILD_TESTS=ON >/dev/null
status=0
cmake --build "$build" --parallel -- -k 0 || status=$?
echo "Windows build: $((SECONDS - start)) s" >&2

# Test programs that did not build: left out of the run, and named.
missing=()
while read -r name; do
    [ -f "$build/tests/$name.exe" ] || missing+=("$name")
done < <(cd "$build" && ctest -N | sed -nE 's/^ *Test +#[0-9]+: (.*)$/\1/p')
exclude=()
if [ ${#missing[@]} -gt 0 ]; then
    exclude=(-E "^($(IFS='|'; echo "${missing[*]}"))\$")
fi

# Wine's own folder, made once per build folder (its first start takes a
# while), with a HOME of its own, so that none of its folders leads into the
# user's.  Wine refuses a folder owned by another user, hence one per user.
export WINEPREFIX="$build/wine-$(id -u)" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
mkdir -p "$build/wine-home"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    HOME="$build/wine-home" wineboot --init >/dev/null 2>&1
    HOME="$build/wine-home" wineserver --wait
fi

start=$SECONDS
log=$(mktemp)
tests=0
# Verbose, for the skip lines of the passing tests too.
(cd "$build" && HOME="$build/wine-home" ctest --output-on-failure -V --parallel "$(nproc)" "${exclude[@]}" "$@") \
    >"$log" 2>&1 || tests=$?
HOME="$build/wine-home" wineserver --kill 2>/dev/null || true
if [ "$tests" -ne 0 ]; then
    echo "Failures under Wine:"
    # Each failure with the line after it (where it failed).
    awk '/^[0-9]+: (FAIL!|QFATAL)/ { print; if ((getline line) > 0) print line }' "$log" | sed -E 's/^[0-9]+: /  /'
    grep -E '^[0-9]+/[0-9]+ Test +#.*(Failed|Timeout|Exception|Not Run)' "$log" || true
fi
# CTest's summary, as it gives it without -V.
grep -E '^( *[0-9]+/[0-9]+ Test +#|[0-9]+% tests passed|Total Test time|The following tests FAILED|\s+[0-9]+ - )' "$log" || true
echo "Tests under Wine: $((SECONDS - start)) s"

skips=$(grep -E '^[0-9]+: Totals: ' "$log" | sed -E 's/.* ([0-9]+) skipped.*/\1/' | awk '{n += $1} END {print n + 0}')
echo "Cases skipped under Wine: $skips"
# By reason: how many cases, and which test functions.
grep -E '^[0-9]+: SKIP   :' "$log" | sed -E 's/^[0-9]+: SKIP   : ([^(]+)\((.*)\) (.*)$/\3\t\1/' | sort |
    awk -F"\t" '{ n[$1]++; if (!seen[$1, $2]++) f[$1] = f[$1] (f[$1] ? ", " : "") $2 }
                END { for (r in n) printf "  %d: %s (%s)\n", n[r], r, f[r] }' | sort -t: -k1,1nr
notBuilt="$build/tests/not-on-windows.txt"
if [ -s "$notBuilt" ]; then
    echo "Test programs not built for Windows: $(wc -l <"$notBuilt")"
    sed 's/^/  /' "$notBuilt"
fi
notYet="$build/tests/not-yet-on-windows.txt"
if [ -s "$notYet" ]; then
    echo "Test programs not yet made to build for Windows (their fixtures call POSIX): $(wc -l <"$notYet")"
    sed 's/^/  /' "$notYet"
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Test programs that failed to build for Windows: ${#missing[@]}"
    printf '  %s\n' "${missing[@]}"
fi
rm -f "$log"
[ "$status" -eq 0 ] && status=$tests
exit "$status"
