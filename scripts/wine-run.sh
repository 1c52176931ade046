#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests: one prefix per test run
# (ZEL_WINEPREFIX, which scripts/test.sh makes fresh; without it one under
# build-windows/), made by the first program run in it (about 15 s), no Wine
# debug chatter, and a UTF-8 locale (C.UTF-8: Unix names of any script) whose
# Windows code page is 1252, not 932, so a program that relied on the
# machine's code page for package names would fail here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${ZEL_WINEPREFIX:-$root/build-windows/wineprefix}
export WINEDEBUG=-all
# Wine links the prefix's desktop and documents folders to the home folder:
# one of the prefix's own, so that no test reaches the real one.
export HOME=$WINEPREFIX.home
mkdir -p "$HOME"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# The prefix is made under a lock: CTest starts tests in parallel.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [ -f "$WINEPREFIX/system.reg" ] || { wineboot --init >/dev/null 2>&1; wineserver -w; }
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
