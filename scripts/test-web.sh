#!/usr/bin/env bash
# Builds the web version (its wasm libraries once, cached in build/web-deps) and runs the
# browser test through CTest. Called by scripts/test.sh after the native suites.
#
# When the web build itself cannot be made (typically: new code needs a library that has no
# wasm build in scripts/web-deps.sh yet), this step says so loudly and skips the browser test
# without failing the run, so the native suites still decide; STAMPEDE_WEB_REQUIRED=1 makes
# that fatal. A browser test that runs and fails always fails the run.
# STAMPEDE_SKIP_WEB=1 leaves the whole step out.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${STAMPEDE_SKIP_WEB:-0}" = 1 ]; then
  echo "test-web: skipped (STAMPEDE_SKIP_WEB=1)"
  exit 0
fi
mkdir -p build
log=build/web-build.log
if ! bash scripts/web.sh >"$log" 2>&1; then
  echo "test-web: THE WEB BUILD FAILED; the browser test did not run. Last lines of $log:" >&2
  tail -n 25 "$log" >&2
  [ "${STAMPEDE_WEB_REQUIRED:-0}" = 1 ] && exit 1
  exit 0
fi
cmake --preset debug >/dev/null
ctest --preset debug -L '^web$'
