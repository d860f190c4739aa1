#!/usr/bin/env bash
# Installs what is missing, builds Kerbo and starts it in its working folder
# (KERBO_WORKDIR, by default ~/Kerbo). Kerbo itself makes a new working folder and copies the
# delivered data into it, and adds to an existing one the delivered files it lacks
# (`kerbo --dossier`, the same path as the menu entry of an installed Kerbo).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh"
build="${KERBO_BUILD_DIR:-$here/build}"
workdir="${KERBO_WORKDIR:-$HOME/Kerbo}"
# Chromium refuses to start its sandbox as root (a container, a CI machine).
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
exec "$build/kerbo" --dossier "$workdir" "$@"
