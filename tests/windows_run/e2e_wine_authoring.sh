#!/usr/bin/env bash
# The Windows authoring tool as an author uses it, under Wine on a virtual
# display, by keyboard and mouse only:
#   1. the settings dialog refuses an empty name, a folder that does not exist
#      and quality 0, each in a box captioned "ｴﾗｰ", creating nothing;
#   2. the whole road: settings typed and accepted, the old JPEG clicked in the
#      file list, a picture put on the X clipboard (Wine offers it as CF_DIB)
#      and pasted with Ctrl+V, the corners set by left and right clicks, OK,
#      Ctrl+K (answered Cancel once: nothing happens), the confirmation and
#      the completion message; the package is then checked byte for byte by
#      the fixture;
#   3. a second package: another drive chosen in the drive box clears the
#      picture; the close command answered No keeps the package, ｷｬﾝｾﾙ終了
#      answered Yes leaves no zelfin.dat and no zelfin.ini in its folder;
#   4. drops (XDND from the X side, WM_DROPFILES in the window): refused
#      while no old JPEG is selected; a file copied in Explorer and pasted
#      (Wine offers text/uri-list as CF_HDROP) of the wrong size refused; the
#      update image dropped and taken; 差分を検出 marks the painted
#      rectangle and OK records it;
#   5. the folder list entered by keyboard, a picture larger than the image
#      area scrolled by the wheel (Shift for sideways), a PNG pasted (Wine
#      offers image/png as the registered "PNG" format only), and corners
#      clicked on the scrolled picture recorded at their picture pixels;
#   6. 参照(&B): the save dialog opens on the typed name, adds ".exe" to a
#      name without it, and the package gets that distribution file, with
#      an entry whose update image is a file copied in Explorer and pasted,
#      recorded as JPEG (差分をJPEGで作成, whose quality 0 is refused first);
#   7. the package folder removed before OK: the exception report captioned
#      with the program's name, and the marking kept;
#   8. no NVIEWLIB.DLL beside the program: the box "?" and the end.
# Screenshots of the settings dialog and the authoring window go to
# SCREENSHOT_DIR.
#   e2e_wine_authoring.sh WINDOWS_DIST_DIR FIXTURE_PROGRAM WINE_RUN SCREENSHOT_DIR XDND_DROP_PROGRAM
#
# The run has a Wine prefix of its own, with Windows' Japanese UI font names
# mapped to IPAexGothic. Every step waits for what the next one needs (a
# window, a colour on screen), up to a deadline; a look that races a closing
# window counts as nothing found yet and is repeated.
set -euo pipefail
dist=$(realpath "$1")
fixture=$(realpath "$2")
wine_run=$(realpath "$3")
shots=$(realpath -m "$4")
xdnd_drop=$(realpath "$5")
here=$(cd "$(dirname "$0")" && pwd)
xwd2png="$here/../support/xwd_to_png.py"

. "$here/wine_session.sh"
wine_session xclip xwd python3

# Wine's menu bar at 96 DPI: the client area starts this far below the top
# of the X window that carries the menu (there is no window manager, so the
# X window is the Windows window without its caption and frame).
menu_bar=19
# The designed top strip's height: the image area starts below it.
top_strip=137

fail() { echo "e2e: $*"; show_windows; exit 1; }

screen_pixel() {
  xwd -root -silent > "$work/screen.xwd" 2>/dev/null || { echo "none"; return; }
  python3 "$xwd2png" --pixel "$work/screen.xwd" "$1" "$2"
}

# Waits up to $4 seconds until the screen pixel ($1, $2) is (or, with $5
# "not", is no longer) the colour $3 ("R G B").
wait_for_pixel() {
  local deadline=$(( $(now) + $4 )) seen
  while [ "$(now)" -le "$deadline" ]; do
    seen=$(screen_pixel "$1" "$2")
    if [ "${5:-}" = not ]; then [ "$seen" != "$3" ] && return 0; else [ "$seen" = "$3" ] && return 0; fi
    app_alive || return 1
    sleep 0.1
  done
  echo "e2e: pixel ($1, $2) is $seen"
  return 1
}

# Saves the screen's rectangle X Y W H as the PNG $5.
screenshot() {
  mkdir -p "$(dirname "$5")"
  xwd -root -silent > "$work/shot.xwd"
  python3 "$xwd2png" "$work/shot.xwd" "$5" "$1" "$2" "$3" "$4"
}

# Presses $2 on the window named $1 until no window of that name is left
# (or the program ended).
dismiss() {
  local name=$1 key=$2 deadline id
  deadline=$(( $(now) + 30 ))
  while id=$(find_window "$name") && [ -n "$id" ]; do
    [ "$(now)" -le "$deadline" ] || fail "the box $name did not close"
    xdotool windowraise "$id" 2>/dev/null || true
    xdotool windowfocus "$id" 2>/dev/null || true
    xdotool key --window "$id" "$key" 2>/dev/null || true
    for _ in $(seq 20); do [ -z "$(find_window "$name")" ] && break; app_alive || break; sleep 0.05; done
    app_alive || break
  done
}

# Waits for the program to end and checks its exit status 0.
wait_end() {
  local deadline=$(( $(now) + 30 )) status=0
  while app_alive; do
    [ "$(now)" -le "$deadline" ] || fail "the program did not end ($1)"
    sleep 0.05
  done
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || { cat "$work/app.log"; fail "the program failed ($status, $1)"; }
}

# Explorer, opened on each finished package's folder, would cover the next
# program's windows.
close_explorer() {
  WINEPREFIX=$ZEL_WINEPREFIX wineserver -k 2>/dev/null || true
  WINEPREFIX=$ZEL_WINEPREFIX wineserver -w 2>/dev/null || true
}

# Puts $2 (a file) on the X clipboard as the type $1, served until replaced.
clip() {
  [ -n "$xclip_pid" ] && kill "$xclip_pid" 2>/dev/null || true
  xclip -quiet -selection clipboard -t "$1" -i "$2" >/dev/null 2>&1 &
  xclip_pid=$!
}

# Ctrl+V on the authoring window until the screen pixel ($1, $2) shows the
# painted colour; a key that arrives before the window took input is lost.
paste_until_shown() {
  local attempt
  for attempt in 1 2 3 4 5; do
    xdotool windowfocus "$main" 2>/dev/null || true
    xdotool key --window "$main" ctrl+v
    wait_for_pixel "$1" "$2" "0 200 255" $((2 * attempt)) && return 0
    # On a loaded machine the X selection may not be offered yet when the
    # first Ctrl+V reads the clipboard: the tool then says the clipboard holds
    # no picture. That box is closed and the paste tried again.
    [ -n "$(find_window "^ｴﾗｰ$")" ] && dismiss "^ｴﾗｰ$" Return
  done
  return 1
}

# A new package in the folder $1 (made by the program $2, zelforge.exe when
# not given) up to the authoring window ($main) and its client area's origin
# ($cx, $cy) and image area's ($ix, $iy).
open_package() {
  start_tool "${2:-$dist/zelforge.exe}"
  settings=$(wait_for_window "^新規$" 90) || fail "no settings dialog for $1"
  retype "$settings" 200 26 "$(winpath "$1/fix.exe")"
  click_dialog "$settings" 317 180
  main=$(wait_for_window "^Zelforge$" 30) || fail "no authoring window for $1"
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$main")"
  cx=$X cy=$((Y + menu_bar))
  ix=$cx iy=$((cy + top_strip))
}

# Ctrl+K, OK in the confirmation, OK in the completion message; the program
# ends.
finish_package() {
  press_until_window "^Zelforge$" ctrl+k "^確認$" >/dev/null || fail "Ctrl+K asked nothing ($1)"
  press_until_window "^確認$" Return "^完了$" >/dev/null || fail "no completion message ($1)"
  dismiss "^完了$" Return
  wait_end "$1"
}

start_tool() {
  (cd "$work/pics" && exec "$wine_run" "$1") >"$work/app.log" 2>&1 &
  app_pid=$!
}

# Clicks at ($2, $3) of the settings dialog's client area.
click_dialog() {
  local id=$1 X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

# Replaces the text of the edit at ($2, $3) of the dialog by $4.
retype() {
  click_dialog "$1" "$2" "$3"
  xdotool key End
  xdotool key --repeat 80 --delay 2 BackSpace
  [ -z "$4" ] || xdotool type --delay 15 "$4"
}

# Clicks OK (Button2, 280, 168, 75 x 25) and waits for the box "ｴﾗｰ".
refused() {
  click_dialog "$settings" 317 180
  wait_for_window "^ｴﾗｰ$" 20 >/dev/null || fail "no refusal box for $1"
  dismiss "^ｴﾗｰ$" Return
  [ -n "$(find_window "^新規$")" ] || fail "the settings dialog closed after refusing $1"
  echo "e2e: the settings dialog refused $1"
}

mkdir -p "$work/pics" "$work/pkg" "$work/pkg2"
read -r rect_x rect_y rect_w rect_h big_x big_y big_w big_h < <("$fixture" pictures "$work/pics")
winpath() { echo "Z:${1//\//\\}"; }

open_display 650 300

# The prefix, made on this display, with the Japanese UI font names mapped.
for face in "MS UI Gothic" "ＭＳ Ｐゴシック" "MS PGothic" "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma"; do
  "$wine_run" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d IPAexGothic /f >/dev/null 2>&1
done

started=$(now)
start_tool "$dist/zelforge.exe"
settings=$(wait_for_window "^新規$" 90) || fail "no settings dialog"
echo "e2e: the settings dialog appeared $(( $(now) - started )) s after the start"

# 1. Refusals: nothing is created by any of them.
refused "an empty distribution file name"
retype "$settings" 200 26 "$(winpath "$work/nowhere/fix.exe")"
refused "a folder that does not exist"
[ ! -e "$work/nowhere" ] || fail "a folder was made for the refused name"
retype "$settings" 200 26 "$(winpath "$work/pkg/fix.exe")"
retype "$settings" 130 58 0
refused "quality 0"
[ -z "$(ls -A "$work/pkg")" ] || fail "a refused setting left files: $(ls "$work/pkg")"
[ ! -e "$work/pics/zelfin.dat" ] || fail "a refused setting left a zelfin.dat"
retype "$settings" 130 58 94

eval "$(xdotool getwindowgeometry --shell "$settings")"
screenshot "$X" "$Y" "$WIDTH" "$HEIGHT" "$shots/zelforge-windows-settings.png"

# 2. The whole road.
click_dialog "$settings" 317 180
main=$(wait_for_window "^Zelforge$" 30) || fail "no authoring window after OK"
[ -z "$(find_window "^新規$")" ] || fail "the settings dialog is still shown"
[ -f "$work/pkg/zelfin.dat" ] || fail "no zelfin.dat after OK"
eval "$(xdotool getwindowgeometry --shell "$main")"
win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
cx=$X cy=$((Y + menu_bar))
ix=$cx iy=$((cy + top_strip))

# The old JPEG: the only item of the file list.
xdotool mousemove $((cx + 30)) $((cy + 8)) click 1

clip image/bmp "$work/pics/update.bmp"
# Inside the painted rectangle, off its pattern: the update image's colour.
probe_x=$((rect_x + 5)) probe_y=$((rect_y + 5))
paste_until_shown $((ix + probe_x)) $((iy + probe_y)) || fail "Ctrl+V did not show the update image"
echo "e2e: Ctrl+V took the picture from the clipboard"

# Corners: left click on the rectangle's top-left pixel, right click just
# past its bottom-right one; each draws its red marker.
xdotool mousemove $((ix + rect_x)) $((iy + rect_y)) click 1
wait_for_pixel $((ix + rect_x + 10)) $((iy + rect_y)) "255 0 0" 10 || fail "no top-left marker"
xdotool mousemove $((ix + rect_x + rect_w)) $((iy + rect_y + rect_h)) click 3
wait_for_pixel $((ix + rect_x + rect_w - 10)) $((iy + rect_y + rect_h)) "255 0 0" 10 || fail "no bottom-right marker"
screenshot "$win_x" "$win_y" "$win_w" "$win_h" "$shots/zelforge-windows-authoring.png"

# OK (Button1, under the log's left end: 105 + 118 across, above the strip's
# bottom edge) records the rectangle and clears the picture.
xdotool mousemove $((cx + 223 + 30)) $((cy + 127)) click 1
wait_for_pixel $((ix + probe_x)) $((iy + probe_y)) "0 200 255" 10 not || fail "OK did not record the rectangle"
echo "e2e: the rectangle was marked and recorded"

# 作成して終了? answered Cancel (Escape): nothing happens, authoring goes on.
press_until_window "^Zelforge$" ctrl+k "^確認$" >/dev/null || fail "Ctrl+K asked nothing"
dismiss "^確認$" Escape
app_alive || fail "Cancel on 作成して終了? ended the program"
[ ! -e "$work/pkg/zelfin.ini" ] || fail "Cancel on 作成して終了? wrote zelfin.ini"
echo "e2e: 作成して終了? answered Cancel changes nothing"
finish_package "finished"
"$fixture" check small "$work/pkg" "$work/pics/表紙.jpg" "$rect_x" "$rect_y" "$rect_w" "$rect_h" \
  "更新するJPEGのフォルダを指定してください。" "$work/pkg/fix.exe" "$dist/zelfin.exx" "$dist/NVIEWLIB.DLL" ||
  fail "the package is not as recorded"
echo "e2e: the finished package holds the entry byte for byte"

close_explorer

# 3. Another drive, then cancelling.
open_package "$work/pkg2"
[ -f "$work/pkg2/zelfin.dat" ] || fail "no zelfin.dat in the second package"
# The old JPEG shown, then the drive box (under the folder list) opened and
# its first drive (C:, the prefix's own) chosen: the lists move there and the
# picture goes. The package stays where it was started.
background=$(screen_pixel $((ix + 150)) $((iy + 100)))
xdotool mousemove $((cx + 30)) $((cy + 8)) click 1
wait_for_pixel $((ix + 150)) $((iy + 100)) "$background" 20 not || fail "the old JPEG is not shown (2)"
xdotool mousemove $((cx + 105 + 40)) $((cy + top_strip - 10)) click 1
xdotool key Home Return
wait_for_pixel $((ix + 150)) $((iy + 100)) "$background" 20 || fail "choosing another drive left the picture"
echo "e2e: another drive in the drive box clears the old picture"
# The system's close command (Alt+F4, with the keyboard still on the drive
# box) asks; No keeps the package.
press_until_window "^Zelforge$" alt+F4 "^確認$" >/dev/null || fail "the close command asked nothing"
confirm=$(find_window "^確認$")
xdotool key --window "$confirm" Tab Return
deadline=$(( $(now) + 20 ))
while [ -n "$(find_window "^確認$")" ]; do [ "$(now)" -le "$deadline" ] || fail "No did not close the box"; sleep 0.05; done
app_alive || fail "No ended the program"
[ -f "$work/pkg2/zelfin.dat" ] || fail "No deleted the data file"
echo "e2e: the close command answered No keeps the package"
# ﾒﾆｭｰ(&M), up to its last item ｷｬﾝｾﾙ終了, Yes.
xdotool windowfocus "$main" 2>/dev/null || true
xdotool key --window "$main" alt+m
sleep 0.3
xdotool key --window "$main" Up Return
wait_for_window "^確認$" 20 >/dev/null || fail "ｷｬﾝｾﾙ終了 asked nothing"
dismiss "^確認$" Return
wait_end "cancelled"
[ ! -e "$work/pkg2/zelfin.dat" ] && [ ! -e "$work/pkg2/zelfin.ini" ] || fail "cancelling left $(ls "$work/pkg2")"
[ -z "$(ls -A "$work/pkg2")" ] || fail "cancelling left $(ls "$work/pkg2")"
echo "e2e: ｷｬﾝｾﾙ終了 answered Yes leaves nothing behind"

# 4. Drops, files copied in Explorer, and 差分を検出.
mkdir -p "$work/pkg3"
open_package "$work/pkg3"
status=0
"$xdnd_drop" "$main" $((ix + 50)) $((iy + 50)) "$work/pics/update.bmp" >/dev/null || status=$?
[ "$status" -eq 2 ] || fail "a drop before any old JPEG was not refused ($status)"
xdotool mousemove $((cx + 30)) $((cy + 8)) click 1
printf 'file://%s\r\n' "$work/pics/wrong.bmp" > "$work/wrong.uri"
clip text/uri-list "$work/wrong.uri"
press_until_window "^Zelforge$" ctrl+v "^ｴﾗｰ$" >/dev/null || fail "a copied file of the wrong size was not refused"
dismiss "^ｴﾗｰ$" Return
"$xdnd_drop" "$main" $((ix + 50)) $((iy + 50)) "$work/pics/update.bmp" >/dev/null || fail "the drop was refused"
wait_for_pixel $((ix + probe_x)) $((iy + probe_y)) "0 200 255" 20 || fail "the dropped update image is not shown"
# 差分を検出 (Button2, right of OK).
xdotool mousemove $((cx + 223 + 72 + 4 + 40)) $((cy + 127)) click 1
# Detection runs within the click's handler; OK, handled after it, records
# what it marked (nothing to record, and the picture stays, if it found
# nothing).
xdotool mousemove $((cx + 223 + 30)) $((cy + 127)) click 1
wait_for_pixel $((ix + probe_x)) $((iy + probe_y)) "0 200 255" 10 not || fail "差分を検出 marked nothing to record"
finish_package "detected"
"$fixture" check small "$work/pkg3" "$work/pics/表紙.jpg" "~$rect_x" "$rect_y" "$rect_w" "$rect_h" \
  "更新するJPEGのフォルダを指定してください。" "$work/pkg3/fix.exe" "$dist/zelfin.exx" "$dist/NVIEWLIB.DLL" ||
  fail "the detected package is not as recorded"
echo "e2e: drops refused, then taken; 差分を検出 and OK recorded the painted rectangle"
close_explorer

# 5. Another folder, a PNG, a scrolled picture.
mkdir -p "$work/pkg4"
open_package "$work/pkg4"
# The folder list: its first item, End to the last (the only sub-folder),
# Return enters it; the file list then shows its old JPEG.
xdotool mousemove $((cx + 105 + 40)) $((cy + 8)) click 1
xdotool key --window "$main" End Return
background=$(screen_pixel $((ix + 500)) $((iy + 250)))
xdotool mousemove $((cx + 30)) $((cy + 8)) click 1
wait_for_pixel $((ix + 500)) $((iy + 250)) "$background" 20 not || fail "the sub-folder's old JPEG is not shown"
clip image/png "$work/pics/大判/update.png"
# A press on the picture gives it the keyboard (and does nothing else before
# an update image); two notches down, one with Shift sideways: 16 pixels a
# notch.
xdotool mousemove $((ix + 5)) $((iy + 5)) click 1
xdotool click 5 click 5
xdotool keydown shift click 5 keyup shift
scroll_x=16 scroll_y=32
paste_until_shown $((ix + big_x - scroll_x + 5)) $((iy + big_y - scroll_y + 5)) ||
  fail "the PNG was not pasted, or the picture did not scroll"
xdotool mousemove $((ix + big_x - scroll_x)) $((iy + big_y - scroll_y)) click 1
wait_for_pixel $((ix + big_x - scroll_x + 10)) $((iy + big_y - scroll_y)) "255 0 0" 10 || fail "no top-left marker (scrolled)"
xdotool mousemove $((ix + big_x + big_w - scroll_x)) $((iy + big_y + big_h - scroll_y)) click 3
wait_for_pixel $((ix + big_x + big_w - scroll_x - 10)) $((iy + big_y + big_h - scroll_y)) "255 0 0" 10 ||
  fail "no bottom-right marker (scrolled)"
xdotool mousemove $((cx + 223 + 30)) $((cy + 127)) click 1
wait_for_pixel $((ix + big_x - scroll_x + 5)) $((iy + big_y - scroll_y + 5)) "0 200 255" 10 not ||
  fail "OK did not record the scrolled rectangle"
finish_package "scrolled"
"$fixture" check big "$work/pkg4" "$work/pics/大判/大判.jpg" "$big_x" "$big_y" "$big_w" "$big_h" \
  "更新するJPEGのフォルダを指定してください。" "$work/pkg4/fix.exe" "$dist/zelfin.exx" "$dist/NVIEWLIB.DLL" ||
  fail "the scrolled package is not as recorded"
echo "e2e: a sub-folder, a pasted PNG and corners clicked on the scrolled picture recorded exactly"
close_explorer

# 6. The save dialog of 参照(&B) (Button1, 398, 16, 49 x 21).
mkdir -p "$work/pkg5"
start_tool "$dist/zelforge.exe"
settings=$(wait_for_window "^新規$" 90) || fail "no settings dialog (save dialog)"
retype "$settings" 200 26 "$(winpath "$work/pkg5/fix")"
# 差分をJPEGで作成 (ChkJpegSave, 112, 134) enables the difference quality
# (EdtQuality2, 268, 132), which OK then checks: 0 is refused, 80 taken.
click_dialog "$settings" 118 142
retype "$settings" 283 142 0
refused "difference quality 0 with JPEG rectangles"
retype "$settings" 283 142 80
click_dialog "$settings" 420 26
wait_for_window "^作成する配布ﾌｧｲﾙ$" 30 >/dev/null || fail "参照 opened no save dialog"
dismiss "^作成する配布ﾌｧｲﾙ$" Return
click_dialog "$settings" 317 180
main=$(wait_for_window "^Zelforge$" 30) || fail "no authoring window after the save dialog"
[ -f "$work/pkg5/zelfin.dat" ] || fail "the package did not start in the folder chosen"
eval "$(xdotool getwindowgeometry --shell "$main")"
cx=$X cy=$((Y + menu_bar))
ix=$cx iy=$((cy + top_strip))
xdotool mousemove $((cx + 30)) $((cy + 8)) click 1
printf 'file://%s\r\n' "$work/pics/update.bmp" > "$work/update.uri"
clip text/uri-list "$work/update.uri"
paste_until_shown $((ix + probe_x)) $((iy + probe_y)) || fail "a file copied in Explorer was not taken"
xdotool mousemove $((ix + rect_x)) $((iy + rect_y)) click 1
wait_for_pixel $((ix + rect_x + 10)) $((iy + rect_y)) "255 0 0" 10 || fail "no top-left marker (copied file)"
xdotool mousemove $((ix + rect_x + rect_w)) $((iy + rect_y + rect_h)) click 3
wait_for_pixel $((ix + rect_x + rect_w - 10)) $((iy + rect_y + rect_h)) "255 0 0" 10 || fail "no bottom-right marker (copied file)"
xdotool mousemove $((cx + 223 + 30)) $((cy + 127)) click 1
wait_for_pixel $((ix + probe_x)) $((iy + probe_y)) "0 200 255" 10 not || fail "OK did not record (copied file)"
finish_package "save dialog"
# The applier under the name with ".exe" (sealed: the template's size, its
# seal block filled).
[ -f "$work/pkg5/fix.exe" ] && [ "$(stat -c %s "$work/pkg5/fix.exe")" = "$(stat -c %s "$dist/zelfin.exx")" ] ||
  fail "no fix.exe: the save dialog did not add the extension ($(ls "$work/pkg5"))"
"$fixture" check small-jpeg "$work/pkg5" "$work/pics/表紙.jpg" "$rect_x" "$rect_y" "$rect_w" "$rect_h" \
  "更新するJPEGのフォルダを指定してください。" "$work/pkg5/fix.exe" "$dist/zelfin.exx" "$dist/NVIEWLIB.DLL" ||
  fail "the package made with a copied file is not as recorded"
echo "e2e: 参照 added .exe to the typed name; a file copied in Explorer, pasted, recorded as JPEG"
close_explorer

# 7. A failure the platform reports: the package folder removed before OK,
# so the working file cannot be created. The exception report is captioned
# with the program's name, here "Zf" from zf.exe (the default name would be
# "Zelforge", the window's own caption); the marking stays for another try.
mkdir -p "$work/tool" "$work/pkg6"
cp "$dist/zelforge.exe" "$work/tool/zf.exe"
cp "$dist/NVIEWLIB.DLL" "$dist/zelfin.exx" "$work/tool/"
open_package "$work/pkg6" "$work/tool/zf.exe"
xdotool mousemove $((cx + 30)) $((cy + 8)) click 1
clip image/bmp "$work/pics/update.bmp"
paste_until_shown $((ix + probe_x)) $((iy + probe_y)) || fail "Ctrl+V did not show the update image (report)"
xdotool mousemove $((ix + rect_x)) $((iy + rect_y)) click 1
xdotool mousemove $((ix + rect_x + rect_w)) $((iy + rect_y + rect_h)) click 3
wait_for_pixel $((ix + rect_x + rect_w - 10)) $((iy + rect_y + rect_h)) "255 0 0" 10 || fail "no marker (report)"
rm -rf "$work/pkg6"
xdotool mousemove $((cx + 223 + 30)) $((cy + 127)) click 1
wait_for_window "^Zf$" 20 >/dev/null || fail "no exception report titled Zf"
dismiss "^Zf$" Return
app_alive || fail "the program ended after the exception report"
wait_for_pixel $((ix + probe_x)) $((iy + probe_y)) "0 200 255" 5 || fail "the marking was lost after the report"
press_until_window "^Zelforge$" alt+F4 "^確認$" >/dev/null || fail "the close command asked nothing (report)"
dismiss "^確認$" Return
wait_end "after the report"
echo "e2e: a working file that cannot be created gives the exception report titled Zf; the marking stays"

# 8. No library beside the program.
mkdir -p "$work/bare"
cp "$dist/zelforge.exe" "$work/bare/"
start_tool "$work/bare/zelforge.exe"
wait_for_window "^\?$" 60 >/dev/null || fail "no box without the library"
[ -z "$(find_window "^新規$")" ] || fail "the settings dialog shown without the library"
dismiss "^\?$" Return
wait_end "no library"
[ ! -e "$work/pics/zelfin.dat" ] && [ ! -e "$work/bare/zelfin.dat" ] || fail "a zelfin.dat without the library"
echo "e2e: without NVIEWLIB.DLL the box \"?\" and the end, nothing created"
