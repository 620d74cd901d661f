#!/usr/bin/env bash
# The browser test of the web build (CTest's web.browser). Exits 77, which CTest reports as
# skipped, when there is no web build or no browser to run it in.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
if [ ! -f "$root/build/web/build-id" ] || [ ! -f "$root/build/web-out/stampede.wasm" ]; then
  echo "web.browser: skipped: no web build in build/web (run: bash scripts/web.sh)"
  exit 77
fi
if ! command -v node >/dev/null || ! command -v python3 >/dev/null || { [ -z "${STAMPEDE_CHROMIUM:-}" ] && ! command -v chromium >/dev/null; }; then
  echo "web.browser: skipped: needs node and chromium (bash scripts/bootstrap-web.sh)"
  exit 77
fi
cd "$here"
[ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error
exec node --test browser-test.mjs services-test.mjs
