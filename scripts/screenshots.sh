#!/usr/bin/env bash
# Takes the AppStream screenshots (packaging/screenshots/*.png) from Kerbo's main window under a
# virtual display, on a demo working folder: a few offer sheets captured by kerbo-import, two
# accounts and three claims. Run by hand when the window changes; the PNGs are committed and
# no test depends on them.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
build="${KERBO_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target kerbo kerbo-import kerbo-screenshots kerbo_data
demo="$(mktemp -d)"
trap 'rm -rf "$demo"' EXIT
out="$here/packaging/screenshots"
mkdir -p "$out"
cp -r "$build/data/." "$demo/"
rm -f "$demo/.stamp"
# Back up at exit without asking, no companion: the window closes without a question.
printf '1\r\n' > "$demo/params/save.txt"
printf 'non\r\n' > "$demo/tagalerte.txt"
# A start address that needs no network.
printf 'about:blank\r\n' > "$demo/params/Vintol.txt"
samples="$here/tests/capture/data"
(cd "$demo" &&
  "$build/tools/kerbo-import/kerbo-import" --name "Biscuits au beurre" "$samples/maker_worked_example.txt" &&
  "$build/tools/kerbo-import/kerbo-import" --name "Yaourts aux fruits" "$samples/maker_yaourts_cp1252_crlf.txt" &&
  "$build/tools/kerbo-import/kerbo-import" --site vintolia "$samples/vintolia_offer.txt" &&
  "$build/tools/kerbo-import/kerbo-import" --site quarmel "$samples/quarmel_offer.txt") || true
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
(cd "$demo" && xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb \
  "$build/tools/screenshots/kerbo-screenshots" "$out" \
  Produits=produits.png Courriers=courriers.png Rembours.=rembours.png Comptes=comptes.png)
ls -l "$out"
