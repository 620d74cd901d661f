#!/usr/bin/env bash
# The web build's Debian packages, beside the desktop ones: the compiler, its JavaScript
# parser, dpkg-dev for apt-get source, and chromium with node for the browser test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
PACKAGES=(emscripten node-acorn dpkg-dev chromium xz-utils fonts-dejavu-core)
# Node with npm may come from elsewhere than Debian; Debian's only when there is none.
command -v npm >/dev/null || PACKAGES+=(nodejs npm)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "bootstrap-web: missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
