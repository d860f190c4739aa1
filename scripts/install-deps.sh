#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kerbo needs.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config ccache
  # Qt 6: widgets, printing, SQLite driver, multimedia (shutter sound), French translations
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-translations-l10n
  libqt6svg6 qt6-qpa-plugins
  # the embedded browser of the Web tab
  qt6-webengine-dev
  # dBASE tables (links, GMI sentences)
  libshp-dev
  # SQLite headers for the table engine (it talks to SQLite directly)
  libsqlite3-dev
  # fonts named by the page layouts (metric twins of Times New Roman and Arial)
  fonts-liberation
  # independent readers used by the tests
  sqlite3 zbar-tools
  # pdftotext: reads back the text of the bank statements printed to PDF
  poppler-utils
  # independent readers of the RTF letters we write, in tests and the RTF benchmark
  unrtf libreoffice-writer-nogui
  # refund ledger chart; workbooks: OLE2 container writer and BIFF reader
  qt6-charts-dev libgsf-1-dev libfreexl-dev
  # independent readers of the workbooks we write, in tests
  libreoffice-calc-nogui python3-xlrd
  # opening a workbook or letter with the user's own program
  xdg-utils
  # the alert companion's tests: a private session bus (dbus-run-session) for a notification
  # service of their own
  dbus-daemon
  # judges of the menu entry and the AppStream metainfo, run by the tests
  desktop-file-utils appstream
  # the Debian package: dpkg-shlibdeps computes its run-time dependencies, lintian judges it
  dpkg-dev lintian
  # community link: the reference server (Qt HttpServer; its CMake package needs WebSockets),
  # mail over SMTP, the mail password in the desktop keyring (libsecret is loaded at run time)
  qt6-httpserver-dev qt6-websockets-dev libcurl4-openssl-dev qtkeychain-qt6-dev libsecret-1-0
  # mail and keyring tests: a real SMTP server, a certificate for STARTTLS, a keyring of their own
  python3-aiosmtpd openssl gnome-keyring
  # scanned letters: SANE (its test backend in the tests), scanimage and identify as judges
  libsane-dev sane-utils imagemagick
  # the calendar of closing dates and expected refunds, and its independent reader
  libical-dev python3-icalendar
  # screenshots of the real program under a virtual display; the icon's PNGs drawn from its SVG
  xvfb xauth librsvg2-bin
)

# Fuzzing only (scripts/fuzz.sh): clang with libFuzzer. Never needed to build, run or test.
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libfuzzer-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
