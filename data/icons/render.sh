#!/usr/bin/env bash
# Renders the PNG sizes of the hicolor theme from the SVG picture
# (needs rsvg-convert from librsvg2-bin).  The PNGs are committed; run this
# again after changing the SVG.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/hicolor"
svg=scalable/apps/org.zelvaran.Zelvaran.svg
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$svg" -o "${size}x${size}/apps/org.zelvaran.Zelvaran.png"
done
