#!/usr/bin/env bash
# Rasterises the UI pictures authored as SVG in assets/UI to the PNGs the game loads, at twice
# their drawn size so they stay sharp on large phones. Run after editing an SVG and commit both.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "rasterise-ui: needs rsvg-convert (bash scripts/bootstrap.sh)" >&2; exit 1; }
for svg in assets/UI/*.svg; do
  rsvg-convert --zoom 2 --format png --output "${svg%.svg}.png" "$svg"
done
echo "rasterise-ui: $(ls assets/UI/*.svg | wc -l) pictures written"
