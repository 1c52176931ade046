#!/usr/bin/env bash
# The applier as a user runs it: a renamed copy beside its package, on a
# virtual display, the folder typed into the real prompt, the outcome read
# from the window caption and the files.
#   e2e_applier.sh DIST_DIR MAKE_PACKAGE_PROGRAM
#
# Every step waits for the state the next one needs (tests/support/x_session.sh).
set -euo pipefail
dist=$1
make_package=$2

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/../support/x_session.sh"

mkdir -p "$work/pkg" "$work/photos"
cp "$dist/zelfin" "$work/pkg/Fix Update.exe"
cp "$dist/NVIEWLIB.DLL" "$work/pkg/"
"$make_package" "$work/pkg/" "$work/photos/"
before=$(sha256sum "$work/photos/a.jpg" | cut -d' ' -f1)

open_display 200 400

export XDG_RUNTIME_DIR=$work/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
(cd "$work" && exec "$work/pkg/Fix Update.exe") >"$work/app.log" 2>&1 &
app_pid=$!

# The prompt carries header line 0 as its title.
prompt=$(wait_for_window "Pick the folder" 30) || { echo "e2e: no folder prompt"; show_windows; exit 1; }

# No window manager runs: give the prompt the keyboard (repeated until the X
# server reports it focused: the window may be mapped but not yet viewable).
deadline=$(( $(now) + 20 ))
until [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$prompt" ]; do
  [ "$(now)" -le "$deadline" ] || { echo "e2e: the prompt never took the focus"; show_windows; exit 1; }
  xdotool windowfocus "$prompt" 2>/dev/null || true
  sleep 0.05
done

# Its folder field has the focus: replace its text with the folder, as a user
# does, and confirm. Keys reach the program in order, so Return follows the
# whole text. Should the prompt still be open without a result (a completion
# list took the Return, say), the entry is made again.
result=""
for attempt in 1 2 3; do
  if [ "$(find_window "Pick the folder")" = "$prompt" ]; then
    xdotool windowfocus "$prompt" 2>/dev/null || true
    xdotool key ctrl+a 2>/dev/null || true
    xdotool type --delay 5 "$work/photos" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
  fi
  deadline=$(( $(now) + 10 * attempt ))
  while [ "$(now)" -le "$deadline" ]; do
    result=$(find_window "完了")
    [ -n "$result" ] && break 2
    app_alive || break 2
    sleep 0.05
  done
done
[ -n "$result" ] || { echo "e2e: no success window"; show_windows; exit 1; }

after=$(sha256sum "$work/photos/a.jpg" | cut -d' ' -f1)
[ "$before" != "$after" ] || { echo "e2e: the target was not patched"; exit 1; }
[ -f "$work/photos/a.jp~" ] || { echo "e2e: no backup was made"; exit 1; }
[ "$(sha256sum "$work/photos/a.jp~" | cut -d' ' -f1)" = "$before" ] || { echo "e2e: backup differs from the old file"; exit 1; }
[ ! -e "$work/photos/tmp.bmp" ] || { echo "e2e: working file left behind"; exit 1; }

close_with_ok "$result"
echo "e2e: patched through the real prompt and closed with OK"
