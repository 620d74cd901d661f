#!/usr/bin/env bash
# The standing checks that are not part of the debug and asan suites (scripts/test.sh runs this
# last). Each is short enough for CI on a 2-core machine; docs/reliability.md has the figures
# and the longer commands.
#   1. ThreadSanitizer over the threaded tests: only the binaries that hold them are built
#      under the tsan preset (a whole tsan build is several minutes on two cores). Threaded
#      suites carry "Thread" in their name; add their binary to tsan_targets.
#   2. libFuzzer, a fixed 20,000 inputs per reader from the kept corpus and the deep seeds
#      (scripts/fuzz.sh; longer searches: scripts/fuzz.sh all SECONDS).
# The kill test (10 kills) and a short soak run inside the debug suite (ctest -R 'KillTest|Soak').
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

tsan_targets=(tests_platform)
cmake --preset tsan
cmake --build --preset tsan -j "$jobs" --target "${tsan_targets[@]}"
ctest --preset tsan

bash scripts/fuzz.sh all 0 "${FUZZ_RUNS:-20000}"
