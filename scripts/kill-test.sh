#!/usr/bin/env bash
# The kill test: the automatic player plays while scripts/kill_test.py kills the game with
# SIGKILL at seeded moments (inside and just after the commits of wins, bonus ends, chests,
# the boss's strength, level starts, key pickups and losses, and after seeded delays), and
# checks after each kill that the next start finds a whole, not older, state.
#   scripts/kill-test.sh               100 kills, seed 1, on the release build
#   scripts/kill-test.sh 300 7         300 kills, seed 7
#   STAMPEDE_BIN=build/debug/app/stampede scripts/kill-test.sh 10
# The suite runs 10 kills (ctest -R KillTest). Prints one JSON line of figures; exit 1 on a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-100}"
seed="${2:-1}"
bin="${STAMPEDE_BIN:-}"
if [[ -z "$bin" ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "${JOBS:-$(nproc)}" --target stampede >/dev/null
  bin=build/release/app/stampede
fi
exec python3 scripts/kill_test.py --stampede "$bin" --kills "$kills" --seed "$seed" --work build/kill-test
