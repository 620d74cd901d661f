#!/usr/bin/env bash
# Regenerates every picture the README shows, from the game's own commands, with the top
# banner showing wherever a player would see it: the world (menu, run, battle, the boss on its
# plane, a bonus level's chest), the screens between runs in both languages, the HUD gallery,
# the shop, the ads and the browser build on a phone.
#
#   bash scripts/pictures.sh            (after a debug build; STAMPEDE=path picks another binary)
#
# The browser picture needs the web build (bash scripts/web.sh) and chromium; without them that
# one picture is left as it is, and the script says so.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${STAMPEDE:-build/debug/app/stampede}
[ -x "$exe" ] || { echo "pictures: no $exe (cmake --preset debug && cmake --build --preset debug --target stampede)" >&2; exit 1; }
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
shots=docs/screens

# A window picture on a fresh player of its own (or a copy of a prepared one): shot NAME FRAMES
# [DATA-TEMPLATE] -- game options.
shot() {
  local out=$1 frames=$2 template=$3
  shift 3
  local data="$tmp/data-$(basename "$out" .png)"
  rm -rf "$data"
  if [ -n "$template" ]; then cp -a "$template" "$data"; else mkdir -p "$data"; fi
  "$exe" --data-dir "$data" --screenshot "$out" --frames "$frames" "$@" >/dev/null
  echo "pictures: $out"
}

# The world. A one-module level brings the fight soon; three levels won make a bonus level due.
shot docs/screenshot-menu.png 300 ""
shot docs/screenshot-run.png 420 "" --bot --crowd 12
shot docs/screenshot-fight.png 480 "" --bot --module Modules/Jump_01 --crowd 30
shot docs/screenshot-boss-plane.png 1000 "" --bot --module Modules/Jump_01 --crowd 30
"$exe" play --headless --levels 3 --data-dir "$tmp/bonus" >/dev/null
shot docs/screenshot-bonus-chest.png 440 "$tmp/bonus" --bot
shot docs/screenshot-bonus-burst.png 490 "$tmp/bonus" --bot

# The ads: an interstitial and a rewarded ad asked for 4 s in, the native ad, the banner in a run.
shot "$shots/ads-interstitial.png" 330 "" --ad-demo interstitial
shot "$shots/ads-rewarded.png" 330 "" --ad-demo rewarded
shot "$shots/ads-native.png" 330 "" --ad-demo native
shot "$shots/ads-banner.png" 420 "" --bot --crowd 12

# The screens between runs (both languages, three phone shapes) and the shop.
"$exe" screens --shop --out "$tmp/screens" >/dev/null
for f in "$tmp"/screens/*.png; do
  name=$(basename "$f")
  case "$name" in
    shop-*) cp "$f" "$shots/$name" ;;
    *) cp "$f" "$shots/flow-$name" ;;
  esac
done
cp "$tmp/screens/layout.json" "$shots/flow-layout.json"
echo "pictures: $shots/flow-*.png, $shots/shop-*.png"

# The HUD gallery: the phone, a tall phone and a tablet.
"$exe" ui-gallery --out "$tmp/gallery" >/dev/null
cp "$tmp/gallery/gallery-en-phone.png" "$shots/gallery-en-phone.png"
cp "$tmp/gallery/gallery-es-tall.png" "$shots/gallery-es-tall.png"
cp "$tmp/gallery/gallery-es-tablet.png" "$shots/gallery-es-tablet.png"
cp "$tmp/gallery/settings-es-phone.png" "$shots/settings-es-phone.png"
cp "$tmp/gallery/lose-es-phone.png" "$shots/lose-es-phone.png"
echo "pictures: $shots/gallery-*.png, settings-es-phone.png, lose-es-phone.png"

# The browser build on a phone (390x844 at 2x), from the browser test's own screenshots.
if [ -f build/web/build-id ] && command -v node >/dev/null && command -v chromium >/dev/null; then
  mkdir -p "$tmp/web"
  (cd tests/web && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error; } &&
    STAMPEDE_WEB_SHOTS="$tmp/web" node --test --test-name-pattern="bold face" browser-test.mjs >/dev/null)
  cp "$tmp/web/bot-run.png" docs/screenshot-web-phone.png
  echo "pictures: docs/screenshot-web-phone.png"
else
  echo "pictures: docs/screenshot-web-phone.png left as it is (needs build/web from scripts/web.sh, node and chromium)"
fi
