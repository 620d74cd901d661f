#!/usr/bin/env bash
# Serves the web build (scripts/web.sh) on 127.0.0.1 for a person to open in a browser.
#   bash scripts/serve-web.sh [PORT]     (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
[ -f build/web/index.html ] || { echo "serve-web: no build/web yet; run bash scripts/web.sh" >&2; exit 1; }
echo "serve-web: http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
