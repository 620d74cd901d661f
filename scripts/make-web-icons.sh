#!/usr/bin/env bash
# Renders the web app's icons from the game's own art: web/icon.svg (the menu's scene and the
# hero) with the UI's coin (assets/UI/Coin.svg) set into it, at the sizes browsers and
# launchers ask for, plus the favicon and the touch icon.
#   bash scripts/make-web-icons.sh OUT_DIR      (scripts/web.sh calls it)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: make-web-icons.sh OUT_DIR}
command -v rsvg-convert >/dev/null || { echo "make-web-icons: needs rsvg-convert (bash scripts/bootstrap.sh)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The coin goes in as a nested picture: its own viewBox keeps its drawing as authored.
coin=$(sed -e '1s#<svg [^>]*>#<svg x="203" y="60" width="106" height="106" viewBox="0 0 128 128">#' assets/UI/Coin.svg)
python3 - "$work/icon.svg" "$coin" <<'PY'
import sys
src = open('web/icon.svg', encoding='utf-8').read()
assert '<!-- coin -->' in src, 'web/icon.svg lost its coin mark'
open(sys.argv[1], 'w', encoding='utf-8').write(src.replace('<!-- coin -->', sys.argv[2]))
PY
for size in 48 72 96 128 144 192 256 384 512; do
  rsvg-convert --width "$size" --height "$size" --format png --output "$out/icon-$size.png" "$work/icon.svg"
done
rsvg-convert --width 180 --height 180 --format png --output "$out/apple-touch-icon.png" "$work/icon.svg"
rsvg-convert --width 32 --height 32 --format png --output "$out/favicon-32.png" "$work/icon.svg"
cp "$work/icon.svg" "$out/icon.svg"
