#!/usr/bin/env bash
# Installs what is missing and builds everything into $KERBO_BUILD_DIR (default build/).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
build="${KERBO_BUILD_DIR:-$here/build}"
# KERBO_CMAKE_ARGS: further options, e.g. -DKERBO_SANITIZE=ON (scripts/test.sh --sanitize).
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KERBO_CMAKE_ARGS:-}
cmake --build "$build"
