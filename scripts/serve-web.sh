#!/usr/bin/env bash
# Serves the web build (scripts/web.sh) on 127.0.0.1 for a person to open in a browser, as a
# web server in front of the app would: precompressed bodies, the right types, and cache
# headers that let the offline copy and the browser's cache work (scripts/serve-web.py).
#   bash scripts/serve-web.sh [PORT] [DIR]     (default 8080, build/web)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
dir=${2:-build/web}
[ -f "$dir/index.html" ] || { echo "serve-web: no web build in $dir yet; run bash scripts/web.sh" >&2; exit 1; }
exec python3 scripts/serve-web.py --port "$port" --dir "$dir"
