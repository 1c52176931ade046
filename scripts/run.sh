#!/usr/bin/env bash
# Builds what is missing and starts the authoring tool in a sample folder.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
sample="$root/sample"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display: set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM) to start the window" >&2
  exit 1
fi

# Installs what is missing, configures once and builds everything, the
# sample maker (a test tool) included.
"$root/scripts/build.sh"
# The web applier's page, which finishing puts into every package.
"$root/scripts/build-web.sh"
# The Windows applier and library, for packages named "*.exe".
"$root/scripts/build-windows.sh"

if [ ! -d "$sample" ]; then
  "$build/tools/zelforge_make_sample" "$sample"
  echo "run: made $sample (old JPEGs; corrected versions in corrected/; package/ for the distribution file)" >&2
fi

mkdir -p "$sample/windows"
# What to type in 新規: the dialog wants the distribution file's full path.
echo "run: in 新規, type $sample/package/patch (or $sample/windows/fix.exe for Windows recipients)" >&2
cd "$sample"
exec "$build/dist/zelforge"
