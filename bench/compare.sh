#!/usr/bin/env bash
# Times one zelvaran-compare pass over two folders of N files each against the
# scan floor, find -printf and rsync dry runs, all in the same run with a warm
# cache, and reports the ratios and zelvaran-compare's peak memory.
#   bench/compare.sh N
# Environment: BUILD_DIR (default build/), BENCH_CACHE (where the folders are
# kept, default ~/.cache/zelvaran-bench), RUNS (hyperfine's minimum runs, 10).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_count_arg "$@"
n=$1

zelvaran_install "${ZELVARAN_PACKAGES[@]}" hyperfine time rsync
bench_build zelvaran-compare zelvaran-scanfloor zelvaran-makefolders
bench_folders "$n"
one="$data/one" two="$data/two"

# One checked pass first: hyperfine must ignore exit status 1 (files differ),
# so a failing program would otherwise go unnoticed.
status=0
"$bin/zelvaran-compare" --json "$one/*.*" "$two/*.*" >/dev/null || status=$?
if [ "$status" -gt 1 ]; then
    echo "zelvaran-compare failed with status $status" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hyperfine -N --warmup 3 --min-runs "${RUNS:-10}" --ignore-failure --style basic \
    --export-csv "$work/times.csv" \
    -n zelvaran-compare "$bin/zelvaran-compare --json '$one/*.*' '$two/*.*'" \
    -n floor "$bin/zelvaran-scanfloor '$one' '$two'" \
    -n find "find '$one' '$two' -maxdepth 1 -type f -printf '%f %s %T@\\n'" \
    -n rsync-1-to-2 "rsync -n -rlt --itemize-changes --update '$one/' '$two/'" \
    -n rsync-2-to-1 "rsync -n -rlt --itemize-changes --update '$two/' '$one/'" >&2

# Peak memory: the largest of three passes.
peak=0
for _ in 1 2 3; do
    /usr/bin/time -v -o "$work/time.txt" "$bin/zelvaran-compare" --json "$one/*.*" "$two/*.*" >/dev/null || true
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    [ "$kb" -gt "$peak" ] && peak=$kb
done

awk -F, -v n="$n" -v peak="$peak" '
    NR > 1 { mean[$1] = $2 }
    END {
        z = mean["zelvaran-compare"]; f = mean["floor"]; d = mean["find"]
        r = mean["rsync-1-to-2"] + mean["rsync-2-to-1"]
        printf "\nTwo folders of %d files, warm cache, mean times:\n", n
        printf "  zelvaran-compare --json  %7.3f s\n", z
        printf "  scan floor               %7.3f s   zelvaran-compare / floor = %.2f (target <= 1.30)\n", f, z / f
        printf "  find -printf             %7.3f s   zelvaran-compare / find  = %.2f (target < 1)\n", d, z / d
        printf "  rsync -n, both ways      %7.3f s   zelvaran-compare / rsync = %.2f (target < 1)\n", r, z / r
        printf "  zelvaran-compare peak memory: %.1f MB (target < 80 MB)\n", peak / 1024
        ok = (z <= 1.3 * f && z < d && z < r && peak / 1024 < 80)
        printf "  %s\n", ok ? "All targets met." : "Some target missed."
    }' "$work/times.csv"
