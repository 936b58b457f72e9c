#!/usr/bin/env bash
# Times one zelvaran-compare pass over two folders of N files each against the
# scan floor, find -printf and rsync dry runs, all in the same run with a warm
# cache, and reports the ratios and zelvaran-compare's peak memory.
#   bench/compare.sh [--tree] N
# With --tree the two folders are trees of 1,000 folders up to four levels
# deep and the pass reads them with --subfolders; the floor, find and rsync
# walk the whole trees too.
# Environment: BUILD_DIR (default build/), BENCH_CACHE (where the folders are
# kept, default ~/.cache/zelvaran-bench), RUNS (hyperfine's minimum runs, 10),
# COLD=1 (also time zelvaran-compare and the floor with the page cache dropped
# before each run, where /proc/sys/vm/drop_caches can be written).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kind=flat
if [ "${1:-}" = --tree ]; then
    kind=tree
    shift
fi
bench_count_arg "$@"
n=$1

zelvaran_install "${ZELVARAN_PACKAGES[@]}" hyperfine time rsync
bench_build zelvaran-compare zelvaran-scanfloor zelvaran-makefolders
bench_folders "$n" "$kind"
one="$data/one" two="$data/two"

if [ "$kind" = tree ]; then
    compare=("$bin/zelvaran-compare" --json --subfolders "$one/*.*" "$two/*.*")
    floor="$bin/zelvaran-scanfloor -r '$one' '$two'"
    find="find '$one' '$two' -type f -printf '%P %s %T@\\n'"
    rsync_opts="-n -r -t --itemize-changes --update"
    floor_target=1.0
    what="Two trees of $n files (1,000 folders each)"
else
    compare=("$bin/zelvaran-compare" --json "$one/*.*" "$two/*.*")
    floor="$bin/zelvaran-scanfloor '$one' '$two'"
    find="find '$one' '$two' -maxdepth 1 -type f -printf '%f %s %T@\\n'"
    rsync_opts="-n -rlt --itemize-changes --update"
    floor_target=0.75
    what="Two folders of $n files"
fi
printf -v compare_line '%q ' "${compare[@]}"

# One checked pass first: hyperfine must ignore exit status 1 (files differ),
# so a failing program would otherwise go unnoticed.
status=0
"${compare[@]}" >/dev/null || status=$?
if [ "$status" -gt 1 ]; then
    echo "zelvaran-compare failed with status $status" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hyperfine -N --warmup 3 --min-runs "${RUNS:-10}" --ignore-failure --style basic \
    --export-csv "$work/times.csv" \
    -n zelvaran-compare "$compare_line" \
    -n floor "$floor" \
    -n find "$find" \
    -n rsync-1-to-2 "rsync $rsync_opts '$one/' '$two/'" \
    -n rsync-2-to-1 "rsync $rsync_opts '$two/' '$one/'" >&2

# Peak memory: the largest of three passes.
peak=0
for _ in 1 2 3; do
    /usr/bin/time -v -o "$work/time.txt" "${compare[@]}" >/dev/null || true
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    [ "$kb" -gt "$peak" ] && peak=$kb
done

# Cold cache: every run starts with the page, dentry and inode caches dropped.
cold_line=
if [ "${COLD:-0}" = 1 ]; then
    if [ -w /proc/sys/vm/drop_caches ]; then
        hyperfine -N --runs "${COLD_RUNS:-5}" --ignore-failure --style basic \
            --prepare 'sh -c "sync; echo 3 > /proc/sys/vm/drop_caches"' --export-csv "$work/cold.csv" \
            -n zelvaran-compare "$compare_line" -n floor "$floor" >&2
        cold_line=$(awk -F, 'NR > 1 { m[$1] = $2 } END {
            printf "  cold cache: zelvaran-compare %.3f s, floor %.3f s, ratio %.2f (target <= 0.40)", \
                m["zelvaran-compare"], m["floor"], m["zelvaran-compare"] / m["floor"] }' "$work/cold.csv")
    else
        cold_line="  cold cache: not measured (/proc/sys/vm/drop_caches cannot be written)"
    fi
fi

awk -F, -v n="$n" -v peak="$peak" -v target="$floor_target" -v what="$what" '
    NR > 1 { mean[$1] = $2 }
    END {
        z = mean["zelvaran-compare"]; f = mean["floor"]; d = mean["find"]
        r = mean["rsync-1-to-2"] + mean["rsync-2-to-1"]
        perFile = peak * 1024 / (2 * n)
        printf "\n%s, warm cache, mean times:\n", what
        printf "  zelvaran-compare --json  %7.3f s\n", z
        printf "  scan floor               %7.3f s   zelvaran-compare / floor = %.2f (target <= %.2f)\n", f, z / f, target
        printf "  find -printf             %7.3f s   zelvaran-compare / find  = %.2f (target < 1)\n", d, z / d
        printf "  rsync -n, both ways      %7.3f s   zelvaran-compare / rsync = %.2f (target < 1)\n", r, z / r
        printf "  zelvaran-compare peak memory: %.1f MB, %.0f bytes a file (target <= 300)\n", peak / 1024, perFile
        ok = (z <= target * f && z < d && z < r && perFile <= 300)
        printf "  %s\n", ok ? "All targets met." : "Some target missed."
    }' "$work/times.csv"
[ -z "$cold_line" ] || echo "$cold_line"
