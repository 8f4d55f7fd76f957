#!/usr/bin/env bash
# screenshots.sh: renders the main window as keydeck-demo shows it, its "more" menu,
# the restore question, the keyboard focus on a picture key and on a slider,
# the access notice of a start without the udev rules, the profile menu and
# the rules of switching by application,
# in English and Chinese, at 100 % and 200 % scale, and the key assignment dialog
# on each of its pages, into docs/screenshots/ (no display needed: Qt's offscreen
# platform).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/screenshots}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEYDECK_BUILD_TESTS=OFF \
      -DKEYDECK_BUILD_GUI=ON >/dev/null
cmake --build "$build" -j2 --target take_screenshots take_macro_screenshots keydeck
mkdir -p docs/screenshots
export QT_QPA_PLATFORM=offscreen
"$build/bin/take_screenshots" "$build/bin" docs/screenshots
"$build/bin/take_screenshots" "$build/bin" docs/screenshots 2
"$build/bin/take_macro_screenshots" "$build/bin" docs/screenshots
