#!/usr/bin/env bash
# Times the main window on two folders of N files each against
# zelvaran-compare: one comparison pass with the lists filled, and Ctrl+A on
# a list of N entries; prints both ratios (target: at most 2).
#   bench/window.sh N
# Environment: BUILD_DIR (default build/), BENCH_CACHE (where the folders are
# kept, default ~/.cache/zelvaran-bench), RUNS (runs per figure, default 5).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_count_arg "$@"
n=$1

zelvaran_install "${ZELVARAN_PACKAGES[@]}"
bench_build zelvaran-windowbench zelvaran-compare zelvaran-makefolders
bench_folders "$n"

exec "$bin/zelvaran-windowbench" "$data/one" "$data/two" "${RUNS:-5}"
