#!/usr/bin/env bash
# Times the main window on two folders of N files each against
# zelvaran-compare: one comparison pass with the lists filled, and Ctrl+A on
# a list of N entries; prints both ratios (target: at most 2).
#   bench/window.sh N
# Environment: BUILD_DIR (default build/), BENCH_CACHE (where the folders are
# kept, default ~/.cache/zelvaran-bench), RUNS (runs per figure, default 5).
set -euo pipefail
if [ $# -ne 1 ] || ! [[ $1 =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 N" >&2
    exit 2
fi
n=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ZELVARAN_ROOT=$(dirname "$here")
source "$ZELVARAN_ROOT/scripts/setup.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}"
export BUILD_DIR=${BUILD_DIR:-$ZELVARAN_ROOT/build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$ZELVARAN_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD_DIR" --target zelvaran-windowbench zelvaran-compare zelvaran-makefolders >&2
bin="$BUILD_DIR/bin"

# The folders are made once per N and generator version, then reused.
cache=${BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelvaran-bench}
data="$cache/folders-$n"
stamp="$n $(sha1sum "$here/gen/makefolders.cpp" | cut -c1-12)"
if [ "$(cat "$data/made-with" 2>/dev/null)" != "$stamp" ]; then
    echo "Making two folders of $n files in $data" >&2
    "$here/make-folders.sh" "$n" "$data"
fi

exec "$bin/zelvaran-windowbench" "$data/one" "$data/two" "${RUNS:-5}"
