#!/usr/bin/env bash
# Times a replacing copy of 10,000 files of 4 KiB, warm cache, with "Keep
# Replaced Files in Trash" against the same copy without it, in one run, and
# reports the ratio (target <= 1.5).  Each run is the whole command: walk,
# copies, the older versions' trash links and records, flushes and the
# comparison pass at its end; the folder replaced and the trash are made
# again and flushed before each run.  Then the command alone, the two forms
# taking turns, so that both meet the same load of the machine (medians).
#   bench/keep-replaced.sh
# Environment: BUILD_DIR (default build/), BENCH_WORK (a folder for the test
# files, about 200 MiB; default a new folder under $TMPDIR or /var/tmp),
# RUNS (hyperfine's minimum runs, 10).  The trash used is one of its own,
# under BENCH_WORK.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bench_filebench
runs=${RUNS:-10}

bench_workdir zelvaran-keep
# The trash of these runs lies on the disk of the folders, as the user's
# own trash does on the home file system.
export XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_DATA_HOME"

echo "Making the test files in $work" >&2
mkdir -p new old
head -c $((10000 * 4096)) /dev/urandom >new.all
(cd new && split -b 4096 -a 5 -d ../new.all f && rm -f ../new.all)
head -c $((10000 * 4096)) /dev/urandom >old.all
(cd old && split -b 4096 -a 5 -d ../old.all f && rm -f ../old.all)
touch -d '2024-05-01 12:00:00' new/*
touch -d '2023-05-01 12:00:00' old/*
sync

csv() { # name -> mean seconds of the last export
    awk -F, -v n="$1" 'NR > 1 && $1 == n { print $2 }' "$work/times.csv"
}
prepare="rm -rf '$work/out' '$XDG_DATA_HOME/Trash' && cp -a '$work/old' '$work/out' && sync"

# One checked run of each first: a failing program must not pass for a fast one.
for keep in "" --keep; do
    bash -c "$prepare"
    $fb $keep replace "$work/new" "$work/out"
    cmp new/f00042 out/f00042
    kept=0
    [ -d "$XDG_DATA_HOME/Trash/files" ] && kept=$(ls "$XDG_DATA_HOME/Trash/files" | wc -l)
    if [ -n "$keep" ]; then
        [ "$kept" -eq 10000 ] || { echo "$kept older versions in the trash, not 10000" >&2; exit 1; }
        cmp old/f00042 "$XDG_DATA_HOME/Trash/files/f00042"
    else
        [ "$kept" -eq 0 ] || { echo "the trash holds files without --keep" >&2; exit 1; }
    fi
done

hyperfine --warmup 2 --min-runs "$runs" --style basic --export-csv "$work/times.csv" --prepare "$prepare" \
    -n replace-10k "'$fb' replace '$work/new' '$work/out'" \
    -n replace-10k-keep "'$fb' --keep replace '$work/new' '$work/out'" >&2
plain=$(csv replace-10k) keep=$(csv replace-10k-keep)

# The command alone (zelvaran-filebench --time), the two forms in turn.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: >"$work/alone-plain"
: >"$work/alone-keep"
for _ in $(seq "$runs"); do
    bash -c "$prepare"
    "$fb" --time replace "$work/new" "$work/out" >>"$work/alone-plain"
    bash -c "$prepare"
    "$fb" --time --keep replace "$work/new" "$work/out" >>"$work/alone-keep"
done
aplain=$(median <"$work/alone-plain") akeep=$(median <"$work/alone-keep")

awk -v a="$keep" -v b="$plain" -v c="$akeep" -v d="$aplain" '
    BEGIN {
        printf "\nReplacing copy of 10,000 x 4 KiB, warm cache:\n"
        printf "  whole run, means      kept in the trash %7.3f s   replaced %7.3f s   ratio %.2f (target <= 1.5)\n", a, b, a / b
        printf "  command alone, medians kept in the trash %6.3f s   replaced %7.3f s   ratio %.2f (target <= 1.5)\n", c, d, c / d
        printf "  %s\n", a <= 1.5 * b && c <= 1.5 * d ? "Target met." : "Target missed."
    }'
