#!/usr/bin/env bash
# Refreshes the pictures in docs/: builds, runs the screenshot tests (they
# grab the real windows into build/screenshots/) and copies what they took.
# Run it after changing a window; commit the pictures that changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
rm -rf "$root/build/screenshots"
# The same locale as CI, so that Qt's own texts do not vary with the machine.
# The web applier's page is pictured by its browser test, which needs the
# page built.
"$root/scripts/build-web.sh"
LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen ctest --test-dir "$root/build" -R 'screenshot|web\.(deps|page_apply)' \
  --output-on-failure
shopt -s nullglob
pictures=("$root"/build/screenshots/*.png)
[ ${#pictures[@]} -gt 0 ] || { echo "screenshots: the tests took no pictures" >&2; exit 1; }
cp "${pictures[@]}" "$root/docs/"
echo "screenshots: ${#pictures[@]} pictures copied to docs/" >&2
