#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# Tests run headless, with HOME and the XDG folders in a temporary folder.
set -euo pipefail
ZELVARAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$ZELVARAN_ROOT/scripts/setup.sh"

zelvaran_install "${ZELVARAN_PACKAGES[@]}" "${ZELVARAN_TEST_PACKAGES[@]}"
zelvaran_build "$ZELVARAN_ROOT/build" Release

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/tmp"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=offscreen

cd "$ZELVARAN_ROOT/build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
