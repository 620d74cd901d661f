#!/usr/bin/env bash
# Builds the web version (its wasm libraries once, cached in build/web-deps) and runs the
# browser test through CTest. Called by scripts/test.sh after the native suites; set
# STAMPEDE_SKIP_WEB=1 to leave it out (a machine without the browser packages, a quick run).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${STAMPEDE_SKIP_WEB:-0}" = 1 ]; then
  echo "test-web: skipped (STAMPEDE_SKIP_WEB=1)"
  exit 0
fi
bash scripts/web.sh
cmake --preset asan >/dev/null
ctest --preset asan -L '^web$'
