#!/usr/bin/env bash
# Builds the game for the browser into build/web/: the page, the offline copy's worker, the
# manifest and icons, and stampede.<build id>.js, .wasm and .data (the packed assets and font),
# each beside its .gz and .br forms (scripts/web-assemble.py). The compiler's own output stays
# in build/web-out. The libraries come from scripts/web-deps.sh, built once and cached in
# build/web-deps.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap-web.sh
bash scripts/web-deps.sh
# Debian's emscripten finds its JavaScript optimiser's parser (acorn) through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
jobs=${WEB_JOBS:-$(nproc)}
[ "$jobs" -gt 6 ] && jobs=6
emcmake cmake -S . -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSTAMPEDE_BUILD_TESTS=OFF -DSTAMPEDE_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fexceptions" -DCMAKE_C_FLAGS="" \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$(pwd)/build/web-out" >/dev/null
cmake --build build/web-cmake -j "$jobs" --target stampede_web
python3 scripts/web-assemble.py build/web-out build/web
ls -l build/web
