#!/usr/bin/env bash
# The soak: 500 whole levels in one process on the release build, memory and frame cost sampled
# every 50 levels (scripts/soak.py). Fails when memory grows more than 8 MB after the first
# window; the frame-cost ratio is printed for a person to read (it depends on the machine).
#   scripts/soak.sh              500 levels, a sample every 50
#   scripts/soak.sh 1000 100
#   STAMPEDE_BIN=build/debug/app/stampede scripts/soak.sh 60 20
set -euo pipefail
cd "$(dirname "$0")/.."
levels="${1:-500}"
every="${2:-50}"
bin="${STAMPEDE_BIN:-}"
if [[ -z "$bin" ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "${JOBS:-$(nproc)}" --target stampede >/dev/null
  bin=build/release/app/stampede
fi
exec python3 scripts/soak.py --stampede "$bin" --levels "$levels" --every "$every" --max-growth-mb 8 --work build/soak
