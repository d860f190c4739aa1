#!/usr/bin/env bash
# Installs what is missing, builds Kerbo and starts it in its working folder
# (KERBO_WORKDIR, by default ~/Kerbo). A new working folder is seeded with the delivered data;
# an existing one gets the delivered files it lacks (a newer version's templates), and nothing
# it holds is ever overwritten.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh"
build="${KERBO_BUILD_DIR:-$here/build}"
workdir="${KERBO_WORKDIR:-$HOME/Kerbo}"
mkdir -p "$workdir"
(cd "$build/data" && find . -type f ! -name .stamp -print0) |
  while IFS= read -r -d '' file; do
    if [ ! -e "$workdir/$file" ] && [ ! -L "$workdir/$file" ]; then
      mkdir -p "$workdir/$(dirname "$file")"
      cp "$build/data/$file" "$workdir/$file"
    fi
  done
cd "$workdir"
# Chromium refuses to start its sandbox as root (a container, a CI machine).
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
exec "$build/kerbo" "$@"
