#!/usr/bin/env bash
# Installs what is missing, builds a Release build of the program it runs (and
# nothing else) and starts it.
#   ./run.sh [ARGUMENT]...                   the window
#   ./run.sh compare PATTERN1 PATTERN2 [..]  the command-line compare
set -euo pipefail
ZELVARAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$ZELVARAN_ROOT/scripts/setup.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}"
bin="$ZELVARAN_ROOT/build/bin"
if [ "${1:-}" = compare ]; then
    shift
    zelvaran_build "$ZELVARAN_ROOT/build" Release zelvaran-compare >&2
    exec "$bin/zelvaran-compare" "$@"
fi
zelvaran_build "$ZELVARAN_ROOT/build" Release zelvaran >&2
exec "$bin/zelvaran" "$@"
