#!/usr/bin/env bash
# Times the main window during a scan slowed on purpose (a pause after every
# file): the longest gap between paints, and how long Esc takes to stop it.
#   bench/scanwindow.sh [FILES_PER_FOLDER [RUNS [PAUSE_MS]]]
# Defaults: 3000 files in each of two folders, 5 runs, 1 ms a file.
# Environment: BUILD_DIR (default build/).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}"
bench_build zelvaran-scanbench
exec "$bin/zelvaran-scanbench" "${1:-3000}" "${2:-5}" "${3:-1}"
