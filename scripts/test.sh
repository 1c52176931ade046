#!/usr/bin/env bash
# The whole test suite, headless: builds first, then CTest; then the Windows
# build (cross-compiled with MinGW) and its tests under Wine. Non-zero on any
# failure. Arguments go to the Linux CTest run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)" "$@"

"$root/scripts/build-windows.sh"
# One Wine prefix for this run, made by the first test that needs it and
# removed afterwards: no state carries over from an earlier run.
ZEL_WINEPREFIX=$(mktemp -d /tmp/zel-wine.XXXXXX)/prefix
export ZEL_WINEPREFIX
trap 'WINEPREFIX=$ZEL_WINEPREFIX wineserver -k 2>/dev/null || true; rm -rf "$(dirname "$ZEL_WINEPREFIX")"' EXIT
ctest --test-dir "$root/build-windows/app" --output-on-failure -j "$(nproc)"
