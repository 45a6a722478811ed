#!/usr/bin/env bash
# Takes the README's pictures under Xvfb: the main window after converting the
# rock-salt example (docs/screenshot.png) and the structure preview of it beside the
# window (docs/preview.png). Needs xvfb-run (package xvfb) and a built build/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --build build --target torixcraft_screenshot >/dev/null
# A short, fixed path: it shows in the window's input field.
models=/tmp/models
mkdir -p "$models"
cp examples/rocksalt.crs "$models/"
xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/ui/torixcraft_screenshot \
  "$models/rocksalt.crs" docs/screenshot.png --preview docs/preview.png
echo "wrote docs/screenshot.png and docs/preview.png"
