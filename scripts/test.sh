#!/usr/bin/env bash
# The whole test suite, headless: builds this system's programs, then the
# Windows ones (cross-compiled with MinGW; scripts/build-windows.sh), then
# runs CTest on both builds: the Windows programs under Wine. Non-zero on any
# failure. Arguments go to the CTest run of build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
"$root/scripts/build-web.sh"
"$root/scripts/build-windows.sh"
# The Wine tests of build/ run the Windows programs just built.
cmake -S "$root" -B "$root/build" -DZEL_WINDOWS_TESTS=ON >/dev/null
cmake --build "$root/build" -j "${ZEL_JOBS:-$(nproc)}"

# One Wine prefix for this run, made by the first test that needs it and
# removed afterwards: nothing carries over from an earlier run.
run_dir=$(mktemp -d /tmp/zel-wine.XXXXXX)
export ZEL_WINEPREFIX=$run_dir/prefix
trap 'WINEPREFIX=$ZEL_WINEPREFIX wineserver -k 2>/dev/null || true; rm -rf "$run_dir"' EXIT

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$root/build" --output-on-failure -j "${ZEL_JOBS:-$(nproc)}" "$@"
ctest --test-dir "$root/build-windows/app" --output-on-failure -j "${ZEL_JOBS:-$(nproc)}"
