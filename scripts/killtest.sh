#!/usr/bin/env bash
# The kill tests at length: the child that stores sheets, claims and backups, and kerbo-import on
# many offer files, are each killed with SIGKILL KILLS times (default 300) at moments drawn from
# SEED (default 1), and every start after a kill is checked (tables whole, no journal left,
# nothing reported stored lost, backup whole).
#   scripts/killtest.sh [KILLS] [SEED]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
export KERBO_CRASH_KILLS="${1:-300}" KERBO_CRASH_SEED="${2:-1}"
exec "${KERBO_BUILD_DIR:-$here/build}/tests/test_reliability"
