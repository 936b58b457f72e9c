#!/usr/bin/env bash
# Times one zelvaran-compare pass over two folders of N files each against the
# scan floor, find -printf and rsync dry runs, all in the same run with a warm
# cache, and reports the ratios and zelvaran-compare's peak memory; then the
# cost of the memory of matched files (the same pass reading it and judging
# every entry, when nothing changed) and its size on disk per remembered pair.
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

# The memory of matched files is kept apart from the user's own state.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"

# The pass alone is timed without the memory of matched files, which is
# timed on its own below.
if [ "$kind" = tree ]; then
    compare=("$bin/zelvaran-compare" --no-memory --json --subfolders "$one/*.*" "$two/*.*")
    floor="$bin/zelvaran-scanfloor -r '$one' '$two'"
    find="find '$one' '$two' -type f -printf '%P %s %T@\\n'"
    rsync_opts="-n -r -t --itemize-changes --update"
    floor_target=1.0
    what="Two trees of $n files (1,000 folders each)"
else
    compare=("$bin/zelvaran-compare" --no-memory --json "$one/*.*" "$two/*.*")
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

hyperfine -N --warmup 3 --min-runs "${RUNS:-10}" --ignore-failure --style basic \
    --export-csv "$work/times.csv" \
    -n zelvaran-compare "$compare_line" \
    -n floor "$floor" \
    -n find "$find" \
    -n rsync-1-to-2 "rsync $rsync_opts '$one/' '$two/'" \
    -n rsync-2-to-1 "rsync $rsync_opts '$two/' '$one/'" >&2

# Peak memory: the largest of three passes, and above it that of a pass
# over two empty folders (the program and its libraries), so that what is
# left is what the files cost.
peak_of() {
    local most=0 kb
    for _ in 1 2 3; do
        /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null || true
        kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
        [ "$kb" -gt "$most" ] && most=$kb
    done
    echo "$most"
}
peak=$(peak_of "${compare[@]}")
mkdir -p "$work/empty/one" "$work/empty/two"
empty_run=()
for a in "${compare[@]}"; do
    case $a in
    "$one/"*) empty_run+=("$work/empty/one/${a#"$one/"}") ;;
    "$two/"*) empty_run+=("$work/empty/two/${a#"$two/"}") ;;
    *) empty_run+=("$a") ;;
    esac
done
empty=$(peak_of "${empty_run[@]}")
mem_target=120
[ "$kind" = tree ] && mem_target=140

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

awk -F, -v n="$n" -v peak="$peak" -v empty="$empty" -v memtarget="$mem_target" -v target="$floor_target" -v what="$what" '
    NR > 1 { mean[$1] = $2 }
    END {
        z = mean["zelvaran-compare"]; f = mean["floor"]; d = mean["find"]
        r = mean["rsync-1-to-2"] + mean["rsync-2-to-1"]
        perFile = (peak - empty) * 1024 / (2 * n)
        printf "\n%s, warm cache, mean times:\n", what
        printf "  zelvaran-compare --json  %7.3f s\n", z
        printf "  scan floor               %7.3f s   zelvaran-compare / floor = %.2f (target <= %.2f)\n", f, z / f, target
        printf "  find -printf             %7.3f s   zelvaran-compare / find  = %.2f (target < 1)\n", d, z / d
        printf "  rsync -n, both ways      %7.3f s   zelvaran-compare / rsync = %.2f (target < 1)\n", r, z / r
        printf "  zelvaran-compare peak memory: %.1f MB, %.1f MB above an empty run, %.0f bytes a file (target <= %d)\n", \
            peak / 1024, (peak - empty) / 1024, perFile, memtarget
        ok = (z <= target * f && z < d && z < r && perFile <= memtarget)
        printf "  %s\n", ok ? "All targets met." : "Some target missed."
    }' "$work/times.csv"
[ -z "$cold_line" ] || echo "$cold_line"

# The memory: one pass writes it; then passes with it (nothing changed, so it
# is read and every entry judged, and nothing is written) take turns with
# passes without it.
remember=()
for a in "${compare[@]}"; do
    [ "$a" = --no-memory ] || remember+=("$a")
done
"${remember[@]}" >"$work/first.json" || true
pairs=$(grep -o '"counts":{[^}]*}' "$work/first.json" | grep -o '"identical":[0-9]*' | cut -d: -f2)
rm -f "$work/first.json"
memory_file=$(ls "$XDG_STATE_HOME"/zelvaran/*.memory)
memory_bytes=$(stat -c %s "$memory_file")
written_at=$(stat -c %Y.%N "$memory_file")
printf -v remember_line '%q ' "${remember[@]}"
# Status 1 (files differ) is what these folders give.
bench_alternate "$work/memory.csv" true "${RUNS:-10}" \
    pass "$compare_line || [ \$? = 1 ]" pass-with-memory "$remember_line || [ \$? = 1 ]"
rewritten=no
[ "$(stat -c %Y.%N "$memory_file")" = "$written_at" ] || rewritten=yes
awk -F, -v pairs="$pairs" -v bytes="$memory_bytes" -v rewritten="$rewritten" '
    NR > 1 { median[$1] = $4 }
    END {
        p = median["pass"]; m = median["pass-with-memory"]
        cost = (m - p) / p; perPair = bytes / pairs
        printf "\nThe memory of matched files (%d pairs remembered), median times:\n", pairs
        printf "  pass without the memory  %7.3f s\n", p
        printf "  pass with the memory     %7.3f s   memory / pass = %.2f (target <= 0.25)\n", m, cost
        printf "  on disk: %d bytes, %.1f bytes a pair (target <= 64); rewritten when nothing changed: %s\n", \
            bytes, perPair, rewritten
        ok = (cost <= 0.25 && perPair <= 64 && rewritten == "no")
        printf "  %s\n", ok ? "All targets met." : "Some target missed."
    }' "$work/memory.csv"
