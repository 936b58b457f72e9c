#!/usr/bin/env bash
# Times the file commands against the system's own tools in one run, warm
# cache, and reports the ratios.  A command puts everything it wrote on the
# device before it says it is done, so its peers are followed by sync:
#   copy of one 1 GiB file               against cp -p && sync
#   copy of 10,000 files of 4 KiB        against cp -rp && sync (within 0.7
#                                        times) and the many-threaded copy
#                                        floor (within 1.3 times its faster run
#                                        of T = 4 and T = the cores allowed)
#   same-volume move of 10,000           against mv && sync (within 1.1 times)
#   move of 10,000 files of 4 KiB from a
#   memory file system (/dev/shm) to disk against mv && sync
#   wipe of 256 MiB, made durable        against shred -n 3 -u
# Each zelvaran run is the whole command: walk, copies, date checks, flushes
# and the comparison pass at its end.
#   bench/fileops.sh
# Environment: BUILD_DIR (default build/), BENCH_WORK (a folder for the test
# files, about 2.5 GiB; default a new folder under $TMPDIR or /var/tmp),
# RUNS (timed runs of each command, 15).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bench_filebench
bench_build zelvaran-copyfloor
floor="$bin/zelvaran-copyfloor"
runs=${RUNS:-15}
cores=$(nproc)

bench_workdir zelvaran-fileops

echo "Making the test files in $work" >&2
mkdir -p big small
head -c 1G /dev/urandom >big/file-1g
head -c $((10000 * 4096)) /dev/urandom >small.all
(cd small && split -b 4096 -a 5 -d ../small.all f && rm -f ../small.all)
head -c 256M /dev/urandom >wipe-256m
touch -d '2024-05-01 12:00:00' big/file-1g small/* wipe-256m
sync

csv() { bench_median "$work/times.csv" "$1"; } # name -> median seconds of the last bench
bench() { bench_turns "$work/times.csv" "$runs" "$@"; } # PREPARE -n NAME COMMAND...: in turn

# One checked run of each command first: a failing program must not pass for
# a fast one.
rm -rf out && mkdir out && "$fb" copy "$work/small" "$work/out"
[ "$(ls out | wc -l)" -eq 10000 ] || { echo "copy left files behind" >&2; exit 1; }
cmp small/f00042 out/f00042
[ "$(stat -c %Y small/f00042)" = "$(stat -c %Y out/f00042)" ]

# Each prepare step ends with sync, so no run flushes what the one before
# it left.
bench "rm -rf '$work/out' && mkdir '$work/out' && sync" \
    -n cp-1g "cp -p '$work/big/file-1g' '$work/out/' && sync" \
    -n zelvaran-1g "'$fb' copy '$work/big' '$work/out'"
cp1g=$(csv cp-1g) z1g=$(csv zelvaran-1g)

bench "rm -rf '$work/out' && mkdir '$work/out' && sync" \
    -n cp-10k "cp -rp '$work/small/.' '$work/out/' && sync" \
    -n zelvaran-10k "'$fb' copy '$work/small' '$work/out'" \
    -n floor-4-10k "'$floor' -t 4 '$work/small' '$work/out'" \
    -n floor-n-10k "'$floor' -t $cores '$work/small' '$work/out'"
cp10k=$(csv cp-10k) z10k=$(csv zelvaran-10k)
floor10k=$(awk -v a="$(csv floor-4-10k)" -v b="$(csv floor-n-10k)" 'BEGIN { print a < b ? a : b }')

# The files to move are hard links of the small set, remade before each run.
bench "rm -rf '$work/mv-src' '$work/mv-dst' && cp -al '$work/small' '$work/mv-src' && mkdir '$work/mv-dst' && sync" \
    -n mv-10k "mv '$work/mv-src/'* '$work/mv-dst/' && sync" \
    -n zelvaran-move-10k "'$fb' move '$work/mv-src' '$work/mv-dst'"
mv10k=$(csv mv-10k) zmv=$(csv zelvaran-move-10k)

# Across file systems: the small set is copied into a memory file system
# before each run and moved from there to the disk.
shm=$(mktemp -d /dev/shm/zelvaran-fileops.XXXXXX)
trap 'rm -rf "$work" "$shm"' EXIT
if [ "$(stat -c %d "$shm")" = "$(stat -c %d "$work")" ]; then
    echo "/dev/shm is on the disk's own file system: no cross-file-system move" >&2
    xmv10k=0 zxmv=0
else
    bench "rm -rf '$shm/src' '$work/xmv-dst' && cp -a '$work/small' '$shm/src' && mkdir '$work/xmv-dst' && sync" \
        -n mv-xfs-10k "mv '$shm/src/'* '$work/xmv-dst/' && sync" \
        -n zelvaran-xfs-move-10k "'$fb' move '$shm/src' '$work/xmv-dst'"
    xmv10k=$(csv mv-xfs-10k) zxmv=$(csv zelvaran-xfs-move-10k)
fi

bench "cp --reflink=never '$work/wipe-256m' '$work/victim' && sync" \
    -n shred-256m "shred -n 3 -u '$work/victim'" \
    -n zelvaran-wipe-256m "'$fb' wipe '$work/victim'"
shred=$(csv shred-256m) zwipe=$(csv zelvaran-wipe-256m)

# The command alone, as the window runs it: the listing pass before it has
# already happened when the user gives the command.
alone() { # prepare, then arguments of zelvaran-filebench -> mean seconds
    local prepare=$1 total=0 t
    shift
    for _ in $(seq "$runs"); do
        bash -c "$prepare"
        t=$("$fb" --time "$@")
        total=$(awk -v a="$total" -v b="$t" 'BEGIN { print a + b }')
    done
    awk -v t="$total" -v n="$runs" 'BEGIN { print t / n }'
}
a10k=$(alone "rm -rf '$work/out' && mkdir '$work/out' && sync" copy "$work/small" "$work/out")
amv=$(alone "rm -rf '$work/mv-src' '$work/mv-dst' && cp -al '$work/small' '$work/mv-src' && mkdir '$work/mv-dst' && sync" \
    move "$work/mv-src" "$work/mv-dst")

awk -v a="$z1g" -v b="$cp1g" -v c="$z10k" -v d="$cp10k" -v e="$zmv" -v f="$mv10k" -v g="$zwipe" -v h="$shred" -v i="$a10k" -v j="$amv" \
    -v k="$zxmv" -v l="$xmv10k" -v m="$floor10k" -v n="$cores" -v load="$(uptime | sed 's/.*load average: //')" '
    BEGIN {
        printf "\nFile commands, warm cache, median times:\n"
        printf "  copy 1 GiB          zelvaran %7.3f s   cp -p && sync                    %7.3f s   ratio %.2f (target <= 1.0)\n", a, b, a / b
        printf "  copy 10,000 x 4 KiB zelvaran %7.3f s   cp -rp && sync                   %7.3f s   ratio %.2f (target <= 0.7)\n", c, d, c / d
        printf "                                         copy floor (T = 4 or %d)           %7.3f s   ratio %.2f (target <= 1.3)\n", n, m, c / m
        printf "  move 10,000, same fs zelvaran %6.3f s   mv && sync                       %7.3f s   ratio %.2f (target <= 1.1)\n", e, f, e / f
        if (l > 0)
            printf "  move 10,000, shm to disk zelvaran %6.3f s mv && sync                  %7.3f s   ratio %.2f (target <= 1.0)\n", k, l, k / l
        printf "  wipe 256 MiB        zelvaran %7.3f s   shred -n 3 -u                    %7.3f s   ratio %.2f (target <= 1.0)\n", g, h, g / h
        printf "  The command alone, without the listing pass before it (that pass belongs to the\n"
        printf "  previous action in the window):\n"
        printf "  copy 10,000 x 4 KiB zelvaran %7.3f s   ratio to cp -rp %.2f\n", i, i / d
        printf "  move 10,000, same fs zelvaran %6.3f s   ratio to mv    %.2f\n", j, j / f
        printf "  %d cores allowed, load at the end %s\n", n, load
        ok = (a <= b && c <= 0.7 * d && c <= 1.3 * m && e <= 1.1 * f && g <= h && (l == 0 || k <= l))
        printf "  %s\n", ok ? "All targets met." : "Some target missed."
    }'
