#!/usr/bin/env bash
# Installs what is missing, builds Kerbo and starts it in its working folder
# (KERBO_WORKDIR, by default ~/Kerbo). A new working folder is seeded with the delivered data.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh"
build="${KERBO_BUILD_DIR:-$here/build}"
workdir="${KERBO_WORKDIR:-$HOME/Kerbo}"
if [ ! -d "$workdir/params" ]; then
  mkdir -p "$workdir"
  cp -rn "$build/data/." "$workdir/"
  rm -f "$workdir/.stamp"
fi
cd "$workdir"
# Chromium refuses to start its sandbox as root (a container, a CI machine).
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
exec "$build/kerbo" "$@"
