#!/usr/bin/env bash
# Builds and runs every test once, under AddressSanitizer and UBSan (the asan preset), where
# memory faults and undefined behaviour hide. One build keeps CI quick on small machines: the
# benchmarks are only compiled here (they are linked and run by release builds).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
jobs=$(nproc)

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# Standing checks: threaded tests under ThreadSanitizer (ad network thread, HTTP worker,
# plug-in answers, the main-thread queue), fixed fuzz runs (see that script).
bash scripts/standing-checks.sh

# The web build in a headless browser (first run builds its libraries: see docs/performance.md).
bash scripts/test-web.sh
