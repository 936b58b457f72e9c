#!/usr/bin/env bash
# Times the byte-wise comparison of two identical 1 GiB files against cmp in
# the same run (warm cache, hyperfine), and opening and sorting detail views
# of 50,000 rows against filling the category list of the same files.
#   bench/detailviews.sh [ROWS]
# Environment: BUILD_DIR (default build/), BENCH_CACHE (where the files are
# kept, default ~/.cache/zelvaran-bench), RUNS (hyperfine's minimum runs, 10).
set -euo pipefail
rows=${1:-50000}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}" hyperfine
bench_build zelvaran-cmpfiles zelvaran-detailbench

# Two identical files of 1 GiB, made once and reused.
data="$cache/compare-1g"
mkdir -p "$data"
if [ "$(stat -c %s "$data/one" 2>/dev/null)" != 1073741824 ] || ! cmp -s "$data/one" "$data/two"; then
    echo "Making two identical 1 GiB files in $data" >&2
    head -c 1073741824 /dev/urandom >"$data/one"
    cp "$data/one" "$data/two"
fi
# Warm cache: both files in memory before the first timed run.
cat "$data/one" "$data/two" >/dev/null

# One checked run: the verdict must be "identical".
verdict=$("$bin/zelvaran-cmpfiles" "$data/one" "$data/two")
if [ "$verdict" != "Files are Identical" ]; then
    echo "zelvaran-cmpfiles says: $verdict" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hyperfine -N --warmup 2 --min-runs "${RUNS:-10}" --style basic --export-csv "$work/times.csv" \
    -n cmp "cmp '$data/one' '$data/two'" \
    -n CompareFiles "$bin/zelvaran-cmpfiles '$data/one' '$data/two'" \
    -n "CompareFiles 64 KiB" "$bin/zelvaran-cmpfiles '$data/one' '$data/two' 65536" \
    -n "CompareFiles 1 MiB" "$bin/zelvaran-cmpfiles '$data/one' '$data/two' 1048576" \
    -n "CompareFiles 8 MiB" "$bin/zelvaran-cmpfiles '$data/one' '$data/two' 8388608" >&2

awk -F, '
    NR > 1 { gsub(/"/, "", $1); mean[$1] = $2 }
    END {
        c = mean["cmp"]; z = mean["CompareFiles"]
        printf "\nTwo identical files of 1 GiB, warm cache, mean times:\n"
        printf "  cmp                          %6.3f s\n", c
        printf "  CompareFiles, 128 KiB reads  %6.3f s   / cmp = %.2f (target <= 1.0)\n", z, z / c
        printf "  CompareFiles, 64 KiB reads   %6.3f s   / cmp = %.2f\n", mean["CompareFiles 64 KiB"], mean["CompareFiles 64 KiB"] / c
        printf "  CompareFiles, 1 MiB reads    %6.3f s   / cmp = %.2f\n", mean["CompareFiles 1 MiB"], mean["CompareFiles 1 MiB"] / c
        printf "  CompareFiles, 8 MiB reads    %6.3f s   / cmp = %.2f\n", mean["CompareFiles 8 MiB"], mean["CompareFiles 8 MiB"] / c
        printf "  %s\n\n", z <= c ? "Target met." : "Target missed."
    }' "$work/times.csv"

# The detail views, offscreen, in the same run as the list they are measured against.
status=0
QT_QPA_PLATFORM=offscreen "$bin/zelvaran-detailbench" "$rows" 2>/dev/null || status=$?
exit $status
