#!/bin/sh
# Runs a test program with a desktop keyring of its own: a private session bus, gnome-keyring's
# secret service unlocked with a throw-away password, and a temporary home for its files. The
# user's own keyring is never reached.
#   keyring-session.sh PROGRAM [ARGS...]
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" KERBO_TEST_KEYRING=1
unset DBUS_SESSION_BUS_ADDRESS
status=0
dbus-run-session -- sh -c '
  # The daemon creates the login keyring unlocked with this password and serves it on the bus.
  printf %s kerbo-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' keyring-session "$@" || status=$?
exit "$status"
