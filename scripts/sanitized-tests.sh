#!/usr/bin/env bash
# Builds everything but the benchmarks with AddressSanitizer and
# UndefinedBehaviorSanitizer (its dynamic type checks included) into
# build-asan/ and runs every test there, headless, as ./test.sh does.  A
# report ends its process, and every process so ended leaves a mark
# (sanitize/ReportMark.cpp), children of the tests too: any mark fails the
# run, whatever exit status a test expected of the process.  Leaks are
# reported as well, except allocations that the libraries named in
# scripts/lsan.supp never free.
set -euo pipefail
ZELVARAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ZELVARAN_ROOT/scripts/setup.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}" "${ZELVARAN_TEST_PACKAGES[@]}"
build="$ZELVARAN_ROOT/build-asan"
# Configured every time, so that a folder made with other settings gets these.
cmake -S "$ZELVARAN_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELVARAN_SANITIZE=ON -DZELVARAN_BUILD_BENCH=OFF >/dev/null
zelvaran_build "$build" RelWithDebInfo

marks=$(mktemp -d)
export ZELVARAN_SANITIZER_MARKS="$marks"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$ZELVARAN_ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
zelvaran_run_tests "$build" "$@" || status=$?
if [ -n "$(ls -A "$marks")" ]; then
    echo "Sanitizer reports ended these processes (their reports are in the output above" >&2
    echo "or, for a child whose output its test kept, on a rerun of that command):" >&2
    for f in "$marks"/*; do
        echo "  process $(basename "$f"): $(cat "$f")" >&2
    done
    [ "$status" -eq 0 ] && status=1
fi
rm -rf "$marks"
exit "$status"
