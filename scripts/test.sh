#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite headless.
#   scripts/test.sh [--sanitize] [ctest options]
# --sanitize builds into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the same suite there; any report fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--sanitize" ]; then
  shift
  export KERBO_BUILD_DIR="${KERBO_BUILD_DIR:-$here/build-asan}"
  export KERBO_CMAKE_ARGS="-DKERBO_SANITIZE=ON ${KERBO_CMAKE_ARGS:-}"
  # Chromium inside Qt WebEngine frees some objects through a base type of another size; that is
  # the browser engine's own affair, not ours, and would stop every browser test.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:new_delete_type_mismatch=0}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$here/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi
"$here/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
ctest --test-dir "${KERBO_BUILD_DIR:-$here/build}" --output-on-failure "$@"
