#!/usr/bin/env bash
# The web build's Debian packages, beside the desktop ones: the compiler, its JavaScript
# parser, dpkg-dev for apt-get source, chromium with node for the browser test, and brotli for
# the precompressed files the server sends.
set -euo pipefail
cd "$(dirname "$0")/.."
PACKAGES=(emscripten node-acorn dpkg-dev chromium xz-utils fonts-dejavu-core brotli)
# Node with npm may come from elsewhere than Debian; Debian's only when there is none.
command -v npm >/dev/null || PACKAGES+=(nodejs npm)
exec bash scripts/bootstrap.sh "${PACKAGES[@]}"
