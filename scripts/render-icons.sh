#!/usr/bin/env bash
# Draws the PNG icons of the menu entry from packaging/icons/kerbo.svg at the usual hicolor
# sizes. Run after changing the SVG; the PNGs are committed, so building needs no SVG renderer.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
icons="$here/packaging/icons"
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$icons/hicolor/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" "$icons/kerbo.svg" -o "$icons/hicolor/${size}x${size}/kerbo.png"
done
