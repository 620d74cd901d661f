#!/usr/bin/env bash
# Builds and runs every test: the debug preset for the whole suite, then the sanitizer preset.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
jobs=$(nproc)

cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

# AddressSanitizer + UBSan over the engine, store and game suites, where memory faults hide.
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# The web build in a headless browser (first run builds its libraries: see docs/performance.md).
bash scripts/test-web.sh
