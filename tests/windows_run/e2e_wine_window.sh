#!/usr/bin/env bash
# The Windows applier as a recipient runs it, under Wine on a virtual display:
# a renamed copy ("fix.exe") beside its package, the real folder prompt, the
# result window read by its caption "完了" and closed with a click on OK.
#   e2e_wine_window.sh WINDOWS_DIST_DIR MAKE_PACKAGE_PROGRAM WINE_RUN
#
# The prompt, as designed, has no field to type into (file-system folders
# only, browsing from the desktop): the old pictures lie in the desktop
# folder of the Wine prefix, which the prompt opens on, and Return accepts it.
# The run has a Wine prefix of its own (about 15 s to make): a prefix's
# windows all go to the display of the first program that drew in it, and
# other tests use the shared one without any display.
#
# Every step waits for the state the next one needs, up to a deadline, never
# for a fixed time; a look that races a closing window (an X error) counts as
# nothing found yet and is repeated.
set -euo pipefail
dist=$1
make_package=$2
wine_run=$3

. "$(dirname "$0")/wine_session.sh"
wine_session

mkdir -p "$work/pkg"
cp "$dist/zelfin.exe" "$work/pkg/fix.exe"
cp "$dist/NVIEWLIB.DLL" "$work/pkg/"

open_display 600 300

# The prefix, made on this display, then its desktop folder: where the prompt
# starts (wine-run.sh links it to a home folder beside the prefix).
"$wine_run" "$dist/zelfin.exe" --help >/dev/null
desktop=$(readlink -f "$ZEL_WINEPREFIX/drive_c/users/$(id -un)/Desktop")
case $desktop in "$work"/*) ;; *) echo "e2e: the desktop folder $desktop is not the run's own"; exit 1 ;; esac
"$make_package" "$work/pkg/" "$desktop/"
before=$(sha256sum "$desktop/a.jpg" | cut -d' ' -f1)

"$wine_run" "$work/pkg/fix.exe" >"$work/app.log" 2>&1 &
app_pid=$!

wait_for_window "Browse for Folder" 60 >/dev/null || { echo "e2e: no folder prompt"; show_windows; exit 1; }

# Return accepts the folder the prompt opened on, the desktop.
result=$(press_until_window "Browse for Folder" Return "完了") || { echo "e2e: no success window"; show_windows; exit 1; }

# The window's client area is the designed 209 x 88, grown for the lines
# under "更新しました。" (the files updated, the backups, how to undo).
eval "$(xdotool getwindowgeometry --shell "$result")"
[ "$WIDTH" -ge 209 ] && [ "$HEIGHT" -gt 88 ] || { echo "e2e: result window is ${WIDTH}x${HEIGHT}"; exit 1; }

after=$(sha256sum "$desktop/a.jpg" | cut -d' ' -f1)
[ "$before" != "$after" ] || { echo "e2e: the target was not patched"; exit 1; }
[ "$(sha256sum "$desktop/a.jp~" | cut -d' ' -f1)" = "$before" ] || { echo "e2e: no backup of the old file"; exit 1; }

close_with_ok "$result"
echo "e2e: patched through the real prompt and closed with OK, under Wine"

# A folder dropped onto the program in Explorer arrives as its one argument:
# the result window comes without a prompt. The old picture is put back
# first, so the package fits the folder again.
cp "$desktop/a.jp~" "$desktop/a.jpg"
rm -f "$desktop/a.jp~"
"$wine_run" "$work/pkg/fix.exe" "Z:${desktop//\//\\}" >"$work/app.log" 2>&1 &
app_pid=$!
result=$(wait_for_window "完了" 60) || { echo "e2e: no success window for a dropped folder"; show_windows; exit 1; }
[ -z "$(find_window "Browse for Folder")" ] || { echo "e2e: a prompt although a folder was given"; exit 1; }
[ "$(sha256sum "$desktop/a.jpg" | cut -d' ' -f1)" = "$after" ] || { echo "e2e: the dropped folder was not patched"; exit 1; }
close_with_ok "$result"
echo "e2e: a folder given as the only argument is patched in the window, without the prompt"

# A quality line that is no integer, the prompt cancelled: the exception
# report (stop icon, the message and a full stop, the application title "fix"
# as caption: the file name cut at its first full stop, the characters after
# the first in lower case) instead of a silent end, and no result window.
# xdotool matches names ignoring case: the title found is then compared
# exactly.
printf 'title\r\n9x\r\n1\r\nnone\r\nnone\r\nnone\r\n' > "$work/pkg/zelfin.ini"
: > "$work/pkg/zelfin.dat"
rm -f "$work/pkg/zelfin.sum"
"$wine_run" "$work/pkg/fix.exe" >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_window "Browse for Folder" 60 >/dev/null || { echo "e2e: no folder prompt (2)"; show_windows; exit 1; }
report=$(press_until_window "Browse for Folder" Escape "^fix$") || { echo "e2e: no exception report titled fix"; show_windows; exit 1; }
title=$(xdotool getwindowname "$report" 2>/dev/null || true)
[ "$title" = "fix" ] || { echo "e2e: the exception report is titled '$title', not 'fix'"; show_windows; exit 1; }
[ -z "$(find_window "完了")" ] && [ -z "$(find_window "ｴﾗｰ")" ] || { echo "e2e: a result window with the report"; exit 1; }
deadline=$(( $(now) + 30 ))
while app_alive; do
  [ "$(now)" -le "$deadline" ] || { echo "e2e: the program did not end after the report"; show_windows; exit 1; }
  xdotool key --window "$report" Return 2>/dev/null || true
  for _ in $(seq 20); do app_alive || break; sleep 0.05; done
done
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || { echo "e2e: the program failed after the report ($status)"; exit 1; }
echo "e2e: a quality line that is no integer is reported in a box titled fix"

# No NVIEWLIB.DLL beside the program: the result window "ｴﾗｰ" at once, no
# prompt, wider than designed for the line saying where the library belongs;
# OK ends the program.
rm -f "$work/pkg/NVIEWLIB.DLL"
"$wine_run" "$work/pkg/fix.exe" >"$work/app.log" 2>&1 &
app_pid=$!
failure=$(wait_for_window "ｴﾗｰ" 60) || { echo "e2e: no error window without the library"; show_windows; exit 1; }
[ -z "$(find_window "Browse for Folder")" ] || { echo "e2e: a prompt although the library is missing"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$failure")"
[ "$WIDTH" -gt 209 ] || { echo "e2e: the error window has no room for the line naming the library (${WIDTH} wide)"; exit 1; }
deadline=$(( $(now) + 30 ))
while app_alive; do
  [ "$(now)" -le "$deadline" ] || { echo "e2e: the program did not end on OK (2)"; show_windows; exit 1; }
  if geometry=$(xdotool getwindowgeometry --shell "$failure" 2>/dev/null); then
    eval "$geometry"
    # The window grows for its second line; OK keeps its distance from the
    # bottom right corner (designed: centre at 157, 60 of 209 x 88).
    xdotool mousemove $((X + WIDTH - 52)) $((Y + HEIGHT - 28)) click 1 2>/dev/null || true
  fi
  for _ in $(seq 20); do app_alive || break; sleep 0.05; done
done
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || { echo "e2e: the program failed without the library ($status)"; exit 1; }
echo "e2e: without NVIEWLIB.DLL the result window says so and OK ends the program"
