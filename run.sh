#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts Zelvaran.
#   ./run.sh                                 the program's main job
#   ./run.sh compare PATTERN1 PATTERN2 [..]  the command-line compare
set -euo pipefail
ZELVARAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$ZELVARAN_ROOT/scripts/setup.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}"
zelvaran_build "$ZELVARAN_ROOT/build" Release >&2

bin="$ZELVARAN_ROOT/build/bin"
if [ "${1:-}" = compare ]; then
    shift
    exec "$bin/zelvaran-compare" "$@"
fi
if [ -x "$bin/zelvaran" ]; then
    exec "$bin/zelvaran" "$@"
fi
exec "$bin/zelvaran-compare" "./*.*" "./*.*"
