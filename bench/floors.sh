#!/usr/bin/env bash
# Times the many-threaded floors beside the one-thread scan floor and a
# zelvaran-compare pass, in one run, and prints a table of medians:
#   scan of two folders of N files, and of two trees of N files (1,000
#   folders each), warm cache and cold cache: zelvaran-scanfloor (one
#   thread), zelvaran-scanfloor-mt with T threads, zelvaran-compare --json;
#   durable copy of 10,000 files of 4 KiB: zelvaran-copyfloor with T
#   threads, cp -rp && sync, and the copy command (zelvaran-filebench copy).
# T runs over 1, 2, 4, 8 and the cores this process may use (nproc, which
# honours taskset), sorted in.
#   bench/floors.sh [N]          (N default 100000)
# Environment: BUILD_DIR (default build/), BENCH_CACHE (where the folders are
# kept), BENCH_WORK (a folder for the copy's files), RUNS (timed runs of each
# command, warm, 10), COLD_RUNS (5), PARTS (any of "warm cold copy", all by
# default), BEFORE (another zelvaran-compare to time beside this one, say a
# build of an older version).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
n=${1:-100000}
bench_count_arg "$n"
parts=${PARTS:-warm cold copy}
runs=${RUNS:-10}
cold_runs=${COLD_RUNS:-5}

zelvaran_install "${ZELVARAN_PACKAGES[@]}" time coreutils
bench_build zelvaran-compare zelvaran-scanfloor zelvaran-scanfloor-mt zelvaran-copyfloor zelvaran-makefolders \
    zelvaran-filebench

# More threads than cores still pay where statx waits for the disk.
cores=$(nproc)
threads=(1 2 4 8)
if ((cores != 1 && cores != 2 && cores != 4 && cores != 8)); then
    threads+=("$cores")
    mapfile -t threads < <(printf '%s\n' "${threads[@]}" | sort -n)
fi
echo "Cores allowed: $cores; threads timed: ${threads[*]}; load: $(uptime | sed 's/.*load average: //')" >&2

bench_workdir zelvaran-floors
before=${BEFORE:-}

# A zelvaran-compare line that passes with exit status 1 (files differ).
passes() { printf '%s; [ $? -le 1 ]' "$1"; }

# scan KIND PREPARE RUNS LABEL: the floors and the pass over the folders of
# kind KIND (flat or tree), each run after PREPARE; prints one table row.
scan() {
    local kind=$1 prepare=$2 count=$3 label=$4 r= flag= t
    bench_folders "$n" "$kind"
    local one="$data/one" two="$data/two"
    if [ "$kind" = tree ]; then
        r=-r flag=--subfolders
    fi
    local -a named=(floor-1 "'$bin/zelvaran-scanfloor' $r '$one' '$two'")
    for t in "${threads[@]}"; do
        named+=("mt-$t" "'$bin/zelvaran-scanfloor-mt' $r -t $t '$one' '$two'")
    done
    named+=(zelvaran "$(passes "'$bin/zelvaran-compare' --json $flag '$one/*.*' '$two/*.*'")")
    [ -z "$before" ] || named+=(before "$(passes "'$before' --json $flag '$one/*.*' '$two/*.*'")")
    echo "Timing $label: $((${#named[@]} / 2)) commands, $count runs each, taking turns:" >&2
    bench_alternate "$work/$label.csv" "$prepare" "$count" "${named[@]}"
    row "$label" "$work/$label.csv" floor-1 "${threads[@]/#/mt-}" zelvaran ${before:+before}
}

# row LABEL CSV NAME...: the medians of NAMEs in one line of the table.
row() {
    local label=$1 csv=$2
    shift 2
    local line="$label" name
    for name in "$@"; do
        line+=$(awk -F, -v n="$name" 'NR > 1 && $1 == n { printf " | %.3f", $4 }' "$csv")
    done
    table+=("$line")
}

# cpu KIND: user + system seconds of the pass and of the one-thread floor,
# the mean of three runs each, and the pass's peak memory.
cpu() {
    local kind=$1 r= flag= i
    bench_folders "$n" "$kind"
    [ "$kind" = tree ] && r=-r flag=--subfolders
    local -a pass=("$bin/zelvaran-compare" --json $flag "$data/one/*.*" "$data/two/*.*")
    local zc=0 fc=0 peak=0 line u s m
    for i in 1 2 3; do
        /usr/bin/time -f '%U %S %M' -o "$work/time.txt" "${pass[@]}" >/dev/null || true
        # The last line: a status other than 0 (files differ) comes first.
        read -r u s m < <(tail -n 1 "$work/time.txt")
        zc=$(awk -v a="$zc" -v u="$u" -v s="$s" 'BEGIN { print a + u + s }')
        ((m > peak)) && peak=$m
        /usr/bin/time -f '%U %S' -o "$work/time.txt" "$bin/zelvaran-scanfloor" $r "$data/one" "$data/two"
        read -r u s <"$work/time.txt"
        fc=$(awk -v a="$fc" -v u="$u" -v s="$s" 'BEGIN { print a + u + s }')
    done
    line=$(awk -v z="$zc" -v f="$fc" -v p="$peak" -v k="$kind" 'BEGIN {
        printf "%s, warm: CPU time of the pass %.3f s, of the one-thread floor %.3f s (ratio %.2f); pass peak %.1f MB",
            k, z / 3, f / 3, z / f, p / 1024 }')
    notes+=("$line")
}

table=() notes=()
header="work | one-thread floor$(printf ' | T=%s' "${threads[@]}") | zelvaran-compare${before:+ | before}"

if [[ " $parts " == *" warm "* ]]; then
    scan flat true "$runs" "2 folders x $n, warm"
    scan tree true "$runs" "2 trees x $n, warm"
    cpu flat
    cpu tree
fi
if [[ " $parts " == *" cold "* ]]; then
    if [ -w /proc/sys/vm/drop_caches ] && sh -c 'echo 3 > /proc/sys/vm/drop_caches' 2>/dev/null; then
        drop='sync; echo 3 > /proc/sys/vm/drop_caches'
        scan flat "$drop" "$cold_runs" "2 folders x $n, cold"
        scan tree "$drop" "$cold_runs" "2 trees x $n, cold"
    else
        notes+=("cold cache: not measured (/proc/sys/vm/drop_caches cannot be written; run as root)")
    fi
fi

copy_header=
if [[ " $parts " == *" copy "* ]]; then
    echo "Making 10,000 files of 4 KiB in $work/small" >&2
    mkdir -p small
    head -c $((10000 * 4096)) /dev/urandom >small.all
    (cd small && split -b 4096 -a 5 -d ../small.all f && rm -f ../small.all)
    touch -d '2024-05-01 12:00:00' small/*
    sync
    # One checked run of the floor first.
    rm -rf out && mkdir out && "$bin/zelvaran-copyfloor" -t "${threads[-1]}" small out
    [ "$(ls out | wc -l)" -eq 10000 ] && cmp small/f04242 out/f04242 &&
        [ "$(stat -c %Y small/f04242)" = "$(stat -c %Y out/f04242)" ] || {
        echo "zelvaran-copyfloor did not copy the files whole" >&2
        exit 1
    }
    named=()
    for t in "${threads[@]}"; do
        named+=("copy-$t" "'$bin/zelvaran-copyfloor' -t $t '$work/small' '$work/out'")
    done
    named+=(cp "cp -rp '$work/small' '$work/out/' && sync" zelvaran "'$bin/zelvaran-filebench' copy '$work/small' '$work/out'")
    echo "Timing the copies of 10,000 files of 4 KiB, $runs runs each, taking turns:" >&2
    bench_alternate "$work/copy.csv" "rm -rf '$work/out' && mkdir '$work/out' && sync" "$runs" "${named[@]}"
    row "copy 10,000 x 4 KiB, durable" "$work/copy.csv" "${threads[@]/#/copy-}" cp zelvaran
    copy_header="work$(printf ' | copy floor T=%s' "${threads[@]}") | cp -rp && sync | zelvaran copy"
fi

printf '\nMedian times in seconds, %s cores allowed, load %s:\n' "$cores" "$(uptime | sed 's/.*load average: //')"
echo "$header"
for line in "${table[@]}"; do
    [[ $line == copy* ]] || echo "$line"
done
if [ -n "$copy_header" ]; then
    echo "$copy_header"
    for line in "${table[@]}"; do
        [[ $line == copy* ]] && echo "$line"
    done
fi
for line in "${notes[@]}"; do
    echo "$line"
done
