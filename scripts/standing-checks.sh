#!/usr/bin/env bash
# The standing checks that are not part of the debug and asan suites (scripts/test.sh runs this
# last). Each is short enough for CI on a 2-core machine; docs/reliability.md has the figures
# and the longer commands.
#   1. ThreadSanitizer over the suites that run threads: the engine layer (main-thread queue,
#      HTTP worker), the services (backend client, plug-in answers) and the ads (simulated
#      network threads). Only those binaries are built under the tsan preset (a whole tsan
#      build is several minutes on two cores); add a binary to tsan_targets and its folder to
#      tsan_labels when a new suite starts threads.
#   2. libFuzzer, a fixed 20,000 inputs per reader from the kept corpus and the deep seeds
#      (scripts/fuzz.sh; longer searches: scripts/fuzz.sh all SECONDS).
# The kill test (10 kills) and a short soak run inside the debug suite (ctest -R 'KillTest|Soak').
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

tsan_targets=(tests_platform tests_services tests_ads)
tsan_labels='^(platform|services|ads)$'
cmake --preset tsan
cmake --build --preset tsan -j "$jobs" --target "${tsan_targets[@]}"
# Every test of those suites, not only the preset's "Thread" ones; the shuffled whole-binary
# entries are left to the asan run.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp" \
  ctest --test-dir build/tsan -j "$jobs" -L "$tsan_labels" -E '[.]shuffled$' --output-on-failure --timeout 900

bash scripts/fuzz.sh all 0 "${FUZZ_RUNS:-20000}"
