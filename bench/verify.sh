#!/usr/bin/env bash
# Times a verified copy of one 1 GiB file ("Verify Copies" on: the copy is
# flushed, read back from the device past the page cache and compared with
# its source) against the same done by the system's tools in the same run:
#   cp -p && sync && dd iflag=direct bs=1M | cmp - SOURCE
# and a plain copy (without verifying) for what the read-back costs.  Warm
# cache for the source; every prepare step ends with sync.
#   bench/verify.sh                      (pin it: taskset -c 13 bench/verify.sh)
# Environment: BUILD_DIR (default build/), BENCH_WORK (a folder for the test
# files, about 2 GiB; default a new folder under $TMPDIR or /var/tmp),
# RUNS (hyperfine's minimum runs, 5).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}" hyperfine coreutils diffutils
bench_build zelvaran-filebench
fb="$bin/zelvaran-filebench"
runs=${RUNS:-5}

work=${BENCH_WORK:-$(mktemp -d "${TMPDIR:-/var/tmp}/zelvaran-verify.XXXXXX")}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "Making the test file in $work" >&2
mkdir -p big
head -c 1G /dev/urandom >big/file-1g
touch -d '2024-05-01 12:00:00' big/file-1g
sync

# One checked run first: a failing program must not pass for a fast one.
rm -rf out && mkdir out && "$fb" --verify copy "$work/big" "$work/out"
cmp big/file-1g out/file-1g
[ "$(stat -c %Y big/file-1g)" = "$(stat -c %Y out/file-1g)" ]

# dd's block size is given: its default of 512 bytes would take minutes.
hyperfine --warmup 1 --min-runs "$runs" --style basic --export-csv "$work/times.csv" \
    --prepare "rm -rf '$work/out' && mkdir '$work/out' && sync" \
    -n tools-verified "cp -p '$work/big/file-1g' '$work/out/' && sync && dd if='$work/out/file-1g' iflag=direct bs=1M status=none | cmp - '$work/big/file-1g'" \
    -n zelvaran-verified "'$fb' --verify copy '$work/big' '$work/out'" \
    -n zelvaran-plain "'$fb' copy '$work/big' '$work/out'" >&2

csv() { awk -F, -v n="$1" 'NR > 1 && $1 == n { print $2 }' "$work/times.csv"; }
awk -v t="$(csv tools-verified)" -v z="$(csv zelvaran-verified)" -v p="$(csv zelvaran-plain)" '
    BEGIN {
        printf "\nVerified copy of 1 GiB, mean times:\n"
        printf "  zelvaran, Verify Copies   %7.3f s\n", z
        printf "  cp -p, sync, dd | cmp     %7.3f s   ratio %.2f (target <= 1.0)\n", t, z / t
        printf "  zelvaran, plain copy      %7.3f s   (the read-back costs %.3f s)\n", p, z - p
        printf "  %s\n", z <= t ? "Target met." : "Target missed."
    }'
