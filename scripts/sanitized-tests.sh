#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs every test there, headless, as ./test.sh does.  Any
# report ends its process with a failure, so it fails the run; leaks are
# reported too, except the caches fontconfig keeps for the life of a process
# (scripts/lsan.supp).
set -euo pipefail
ZELVARAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ZELVARAN_ROOT/scripts/setup.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}" "${ZELVARAN_TEST_PACKAGES[@]}"
build="$ZELVARAN_ROOT/build-asan"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$ZELVARAN_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVARAN_SANITIZE=ON >/dev/null
fi
zelvaran_build "$build" RelWithDebInfo

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$ZELVARAN_ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
zelvaran_run_tests "$build" "$@"
