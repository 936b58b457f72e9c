#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# Tests run headless, with HOME and the XDG folders in a temporary folder.
set -euo pipefail
ZELVARAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$ZELVARAN_ROOT/scripts/setup.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}" "${ZELVARAN_TEST_PACKAGES[@]}"
zelvaran_build "$ZELVARAN_ROOT/build" Release
zelvaran_run_tests "$ZELVARAN_ROOT/build" "$@"
