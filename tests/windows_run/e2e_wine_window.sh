#!/usr/bin/env bash
# The Windows applier as a recipient runs it, under Wine on a virtual display:
# a renamed copy ("fix.exe") beside its package, the real folder prompt, the
# result window read by its caption "完了" and closed with a click on OK.
#   e2e_wine_window.sh WINDOWS_DIST_DIR MAKE_PACKAGE_PROGRAM WINE_RUN
#
# The recipient unpacks the package beside the pictures' folder: the prompt
# (the shell's folder browser with an edit field) opens on that folder,
# chosen, and Return accepts it. Where no folder near the program holds the
# pictures, it opens with nothing chosen and Return answers nothing.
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

# The prefix, made on this display.
"$wine_run" "$dist/zelfin.exe" --help >/dev/null
mkdir -p "$work/pictures"
"$make_package" "$work/pkg/" "$work/pictures/"
pictures=$work/pictures
before=$(sha256sum "$pictures/a.jpg" | cut -d' ' -f1)

"$wine_run" "$work/pkg/fix.exe" >"$work/app.log" 2>&1 &
app_pid=$!

wait_for_window "Browse for Folder" 60 >/dev/null || { echo "e2e: no folder prompt"; show_windows; exit 1; }

# Return accepts the folder the prompt opened on, the pictures' folder.
result=$(press_until_window "Browse for Folder" Return "完了") || { echo "e2e: no success window"; show_windows; exit 1; }

# The window's client area is the designed 209 x 88, grown for the lines
# under "更新しました。" (the files updated, the backups, how to undo).
eval "$(xdotool getwindowgeometry --shell "$result")"
[ "$WIDTH" -ge 209 ] && [ "$HEIGHT" -gt 88 ] || { echo "e2e: result window is ${WIDTH}x${HEIGHT}"; exit 1; }

after=$(sha256sum "$pictures/a.jpg" | cut -d' ' -f1)
[ "$before" != "$after" ] || { echo "e2e: the target was not patched"; exit 1; }
[ "$(sha256sum "$pictures/a.jp~" | cut -d' ' -f1)" = "$before" ] || { echo "e2e: no backup of the old file"; exit 1; }

close_with_ok "$result"
echo "e2e: patched through the real prompt and closed with OK, under Wine"

# A folder dropped onto the program in Explorer arrives as its one argument:
# the result window comes without a prompt. The old picture is put back
# first, so the package fits the folder again.
cp "$pictures/a.jp~" "$pictures/a.jpg"
rm -f "$pictures/a.jp~"
"$wine_run" "$work/pkg/fix.exe" "Z:${pictures//\//\\}" >"$work/app.log" 2>&1 &
app_pid=$!
result=$(wait_for_window "完了" 60) || { echo "e2e: no success window for a dropped folder"; show_windows; exit 1; }
[ -z "$(find_window "Browse for Folder")" ] || { echo "e2e: a prompt although a folder was given"; exit 1; }
[ "$(sha256sum "$pictures/a.jpg" | cut -d' ' -f1)" = "$after" ] || { echo "e2e: the dropped folder was not patched"; exit 1; }
close_with_ok "$result"
echo "e2e: a folder given as the only argument is patched in the window, without the prompt"

# The pictures moved where the program does not look (not in its folder, its
# parent or a folder beside it): the prompt opens with nothing chosen, Return
# answers nothing and leaves it open; Escape ends the program, nothing done.
mkdir -p "$work/far/away"
cp "$pictures/a.jp~" "$work/far/away/a.jpg"
rm -rf "$pictures"
"$wine_run" "$work/pkg/fix.exe" >"$work/app.log" 2>&1 &
app_pid=$!
prompt=$(wait_for_window "Browse for Folder" 60) || { echo "e2e: no folder prompt (nothing chosen)"; show_windows; exit 1; }
# Return, repeated as a user would: the prompt must stay and no result come.
deadline=$(( $(now) + 4 ))
while [ "$(now)" -le "$deadline" ]; do
  xdotool key --window "$prompt" Return 2>/dev/null || true
  sleep 0.2
  [ -z "$(find_window "完了")" ] && [ -z "$(find_window "ｴﾗｰ")" ] || { echo "e2e: Return answered with a folder nobody chose"; show_windows; exit 1; }
done
[ "$(find_window "Browse for Folder")" = "$prompt" ] || { echo "e2e: the prompt closed on Return with nothing chosen"; show_windows; exit 1; }
deadline=$(( $(now) + 30 ))
while app_alive; do
  [ "$(now)" -le "$deadline" ] || { echo "e2e: the program did not end on Escape"; show_windows; exit 1; }
  xdotool key --window "$prompt" Escape 2>/dev/null || true
  for _ in $(seq 20); do app_alive || break; sleep 0.05; done
done
wait "$app_pid" || { echo "e2e: the program failed after Escape"; exit 1; }
app_pid=""
[ "$(sha256sum "$work/far/away/a.jpg" | cut -d' ' -f1)" = "$before" ] || { echo "e2e: a picture changed"; exit 1; }
echo "e2e: with the pictures out of reach the prompt opens with nothing chosen and Return does nothing"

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
