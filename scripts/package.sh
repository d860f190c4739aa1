#!/usr/bin/env bash
# Builds the Debian package build-package/kerbo_<version>_<arch>.deb in a new build folder, then
# lets lintian judge it (any error fails the script). Install it with
#   sudo apt-get install ./build-package/kerbo_*.deb
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
build="${KERBO_PACKAGE_DIR:-$here/build-package}"
rm -rf "$build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
# Only what the package holds; the tests are not part of it.
cmake --build "$build" --target kerbo kerbo-import rividavi kerbo_data kerbo_changelog kerbo_manuals
(cd "$build" && cpack -G DEB)
deb="$(ls "$build"/kerbo_*.deb)"
lintian --fail-on error --info "$deb"
echo "$deb"
