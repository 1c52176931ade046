#!/usr/bin/env bash
# The Windows applier's progress window, under Wine on a virtual display: a
# package of forty 12-megapixel pictures takes long enough for "更新中" to
# show and for Escape to reach it while the workers are still busy (twenty
# of 2400 x 1800 were done before the key arrived on a faster machine);
# Escape (its ｷｬﾝｾﾙ) rolls everything back and the result window says "ｴﾗｰ";
# a second run left alone shows the window, then "完了", every picture patched.
#   e2e_wine_progress.sh WINDOWS_DIST_DIR MAKE_PACKAGE_PROGRAM WINE_RUN
# As in e2e_wine_window.sh, the prompt opens on the pictures' folder beside
# the package, and Return accepts it; the untouched originals are kept out
# of the prompt's reach. Every step waits for the state the next one needs.
set -euo pipefail
dist=$1
make_package=$2
wine_run=$3

. "$(dirname "$0")/wine_session.sh"
wine_session

mkdir -p "$work/pkg" "$work/pictures" "$work/kept/originals"
cp "$dist/zelfin.exe" "$work/pkg/fix.exe"
cp "$dist/NVIEWLIB.DLL" "$work/pkg/"
"$make_package" "$work/pkg/" "$work/kept/originals/" 40 4000 3000

open_display 800 600
"$wine_run" "$dist/zelfin.exe" --help >/dev/null
pictures=$work/pictures
cp "$work/kept/originals/"*.jpg "$pictures/"
before=$(cd "$pictures" && sha256sum -- *.jpg)

run_until_result() {
  "$wine_run" "$work/pkg/fix.exe" >"$work/app.log" 2>&1 &
  app_pid=$!
  wait_for_window "Browse for Folder" 60 >/dev/null || { echo "e2e: no folder prompt"; show_windows; exit 1; }
}

# Cancelled while it works.
run_until_result
progress=$(press_until_window "Browse for Folder" Return "更新中") || { echo "e2e: no progress window"; show_windows; exit 1; }
failure=$(press_until_window "更新中" Escape "ｴﾗｰ") || { echo "e2e: the cancel gave no result window"; show_windows; exit 1; }
[ "$(cd "$pictures" && sha256sum -- *.jpg)" = "$before" ] || { echo "e2e: a cancelled run changed pictures"; exit 1; }
stray=$(cd "$pictures" && ls | grep -v '\.jpg$' || true)
[ -z "$stray" ] || { echo "e2e: a cancelled run left $stray"; exit 1; }
close_with_ok "$failure"
echo "e2e: the progress window showed and its cancel changed nothing"

# Left alone: the window, then success.
run_until_result
progress=$(press_until_window "Browse for Folder" Return "更新中") || { echo "e2e: no progress window (2)"; show_windows; exit 1; }
done_window=$(wait_for_window "完了" 120) || { echo "e2e: no success window"; show_windows; exit 1; }
[ -z "$(find_window "更新中")" ] || { echo "e2e: the progress window outlived the run"; exit 1; }
changed=0
for f in "$work/kept/originals/"*.jpg; do
  name=$(basename "$f")
  cmp -s "$f" "$pictures/$name" || changed=$((changed + 1))
done
[ "$changed" = 40 ] || { echo "e2e: $changed of 40 pictures patched"; exit 1; }
close_with_ok "$done_window"
echo "e2e: the progress window showed and the run patched every picture"
