#!/usr/bin/env bash
# Builds the game (release) and runs it; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target stampede
exec ./build/release/app/stampede "$@"
