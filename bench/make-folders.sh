#!/usr/bin/env bash
# Makes OUTDIR/one and OUTDIR/two with N files each for the benchmarks:
# about 40% identical, 15% newer in one, 15% newer in two, 30% only in that
# folder, one shared pair in ten differing in letter case, a few subfolders.
#   bench/make-folders.sh [--tree] N OUTDIR
# With --tree each side's files are spread over 1,000 folders up to four
# levels deep.
# Uses zelvaran-makefolders from $BUILD_DIR/bin (default build/); without a
# build it compiles bench/gen/makefolders.cpp on its own.  OUTDIR/one and
# OUTDIR/two are replaced; OUTDIR/made-with records N.
set -euo pipefail
tree=()
if [ "${1:-}" = --tree ]; then
    tree=(--tree)
    shift
fi
if [ $# -ne 2 ] || ! [[ $1 =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [--tree] N OUTDIR" >&2
    exit 2
fi
n=$1 out=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
src="$here/gen/makefolders.cpp"

gen="${BUILD_DIR:-$root/build}/bin/zelvaran-makefolders"
if [ ! -x "$gen" ] || [ "$gen" -ot "$src" ]; then
    cache="${XDG_CACHE_HOME:-$HOME/.cache}/zelvaran-bench"
    mkdir -p "$cache"
    gen="$cache/zelvaran-makefolders"
    if [ ! -x "$gen" ] || [ "$gen" -ot "$src" ]; then
        c++ -std=c++20 -O2 -Wall -Wextra -o "$gen" "$src"
    fi
fi

mkdir -p "$out"
rm -rf "$out/one" "$out/two" "$out/made-with"
"$gen" "${tree[@]}" "$n" "$out"
echo "$n $(sha1sum "$src" | cut -c1-12)" > "$out/made-with"
