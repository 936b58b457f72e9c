#!/usr/bin/env bash
# Times the runs of zelvaran-compare against the system's tools in one run,
# warm cache, and reports the ratios.  A run puts everything it wrote on the
# device before it ends, so its peers are followed by sync:
#   update of 10,000 files of 4 KiB into an empty folder
#                                  against cp -rp && sync and rsync -a && sync
#   update of one 1 GiB file       against cp -p && sync
#   update with nothing to do, two folders of 100,000 files
#                                  against the comparison pass alone
#                                  (zelvaran-compare --stat) and rsync -a
#   --compare-contents on two copies of a 1 GiB file    against cmp
#   --compare-contents on 10,000 pairs of 4 KiB files   against a loop of cmp
# Each zelvaran run is the whole program: the comparison pass, the plan and
# the run.
#   bench/sync.sh
# Environment: BUILD_DIR (default build/), BENCH_WORK (a folder for the test
# files, about 3.2 GiB; default a new folder under $TMPDIR or /var/tmp),
# BENCH_CACHE (where the folders of 100,000 files are kept), RUNS (timed runs
# of each command, 9).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}" coreutils diffutils rsync
bench_build zelvaran-compare
zc="$bin/zelvaran-compare"
runs=${RUNS:-9}

bench_workdir zelvaran-sync
# Replaced files are never kept here (nothing is replaced), but a run must
# not reach the user's trash whatever happens.
export XDG_DATA_HOME="$work/data"

echo "Making the test files in $work" >&2
mkdir -p big small
head -c 1G /dev/urandom >big/file-1g
head -c $((10000 * 4096)) /dev/urandom >small.all
(cd small && split -b 4096 -a 5 -d ../small.all f && rm -f ../small.all)
touch -d '2024-05-01 12:00:00' big/file-1g small/*
cp -a big big2
cp -a small small2
sync

# Two equal folders of 100,000 empty files, made once and kept.
same="$cache/same-100000"
if [ "$(cat "$same/made-with" 2>/dev/null)" != "1" ]; then
    echo "Making two equal folders of 100,000 files in $same" >&2
    rm -rf "$same" && mkdir -p "$same/one"
    (cd "$same/one" && seq -f 'file-%06g.dat' 0 99999 | xargs touch -d '2024-05-01 12:00:00')
    cp -a "$same/one" "$same/two"
    echo 1 >"$same/made-with"
fi

csv() { bench_median "$work/times.csv" "$1"; } # name -> median seconds of the last bench
bench() { bench_turns "$work/times.csv" "$runs" "$@"; } # PREPARE -n NAME COMMAND...: in turn

# One checked run of each kind first: a failing program must not pass for a
# fast one.
rm -rf out && mkdir out && "$zc" -q --update=1to2 "$work/small" "$work/out"
[ "$(ls out | wc -l)" -eq 10000 ] || { echo "the update left files behind" >&2; exit 1; }
cmp small/f00042 out/f00042
[ "$(stat -c %Y small/f00042)" = "$(stat -c %Y out/f00042)" ]
"$zc" -q --update=1to2 "$same/one" "$same/two" || { echo "the no-op update did something" >&2; exit 1; }
"$zc" --compare-contents --stat "$work/small" "$work/small2" >/dev/null
"$zc" --compare-contents --stat "$work/big" "$work/big2" >/dev/null
cat big/file-1g big2/file-1g >/dev/null

bench "rm -rf '$work/out' && mkdir '$work/out' && sync" \
    -n zelvaran-update-10k "'$zc' -q --update=1to2 '$work/small' '$work/out'" \
    -n cp-10k "cp -rp '$work/small/.' '$work/out/' && sync" \
    -n rsync-10k "rsync -a '$work/small/' '$work/out/' && sync"
z10k=$(csv zelvaran-update-10k) cp10k=$(csv cp-10k) rs10k=$(csv rsync-10k)

bench "rm -rf '$work/out' && mkdir '$work/out' && sync" \
    -n zelvaran-update-1g "'$zc' -q --update=1to2 '$work/big' '$work/out'" \
    -n cp-1g "cp -p '$work/big/file-1g' '$work/out/' && sync"
z1g=$(csv zelvaran-update-1g) cp1g=$(csv cp-1g)

bench "true" \
    -n zelvaran-noop-100k "'$zc' -q --update=1to2 '$same/one' '$same/two'" \
    -n pass-100k "'$zc' --stat '$same/one' '$same/two'" \
    -n rsync-noop-100k "rsync -a '$same/one/' '$same/two/'"
znoop=$(csv zelvaran-noop-100k) pass=$(csv pass-100k) rsnoop=$(csv rsync-noop-100k)

bench "cat '$work/big/file-1g' '$work/big2/file-1g' >/dev/null" \
    -n zelvaran-contents-1g "'$zc' --compare-contents --stat '$work/big' '$work/big2'" \
    -n cmp-1g "cmp '$work/big/file-1g' '$work/big2/file-1g'"
zc1g=$(csv zelvaran-contents-1g) cmp1g=$(csv cmp-1g)

bench "true" \
    -n zelvaran-contents-10k "'$zc' --compare-contents --stat '$work/small' '$work/small2'" \
    -n cmp-loop-10k "cd '$work/small' && for f in *; do cmp \"\$f\" '../small2/'\"\$f\" || exit 1; done"
zc10k=$(csv zelvaran-contents-10k) cmp10k=$(csv cmp-loop-10k)

awk -v a="$z10k" -v b="$cp10k" -v c="$rs10k" -v d="$z1g" -v e="$cp1g" -v f="$znoop" -v g="$pass" -v h="$rsnoop" \
    -v i="$zc1g" -v j="$cmp1g" -v k="$zc10k" -v l="$cmp10k" '
    BEGIN {
        printf "\nRuns of zelvaran-compare, warm cache, median times:\n"
        printf "  update 10,000 x 4 KiB   %7.3f s   cp -rp && sync   %7.3f s   ratio %.2f (target <= 1.0)\n", a, b, a / b
        printf "                                      rsync -a && sync %7.3f s   ratio %.2f (target <= 0.5)\n", c, a / c
        printf "  update 1 GiB            %7.3f s   cp -p && sync    %7.3f s   ratio %.2f (target <= 1.0)\n", d, e, d / e
        printf "  no-op update 100,000    %7.3f s   the pass alone   %7.3f s   ratio %.2f (target <= 1.1)\n", f, g, f / g
        printf "                                      rsync -a         %7.3f s   ratio %.2f (target <= 0.4)\n", h, f / h
        printf "  contents of 1 GiB       %7.3f s   cmp              %7.3f s   ratio %.2f (target <= 1.0)\n", i, j, i / j
        printf "  contents 10,000 x 4 KiB %7.3f s   a loop of cmp    %7.3f s   ratio %.2f (target <= 1.0)\n", k, l, k / l
        ok = (a <= b && a <= 0.5 * c && d <= e && f <= 1.1 * g && f <= 0.4 * h && i <= j && k <= l)
        printf "  %s\n", ok ? "All targets met." : "Some target missed."
    }'
