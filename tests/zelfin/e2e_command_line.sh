#!/usr/bin/env bash
# The command line of a renamed copy of the applier, run as a script over ssh
# would run it: no display, no Qt platform chosen. A program that opened a
# display connection (or even built a QApplication) would abort here.
#   e2e_command_line.sh DIST_DIR MAKE_PACKAGE_PROGRAM
set -euo pipefail
dist=$1
make_package=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pkg" "$work/photos"
cp "$dist/zelfin" "$work/pkg/Fix Update.exe"
cp "$dist/NVIEWLIB.DLL" "$work/pkg/"
"$make_package" "$work/pkg/" "$work/photos/"
# sha256sum writes the content list's own layout.
(cd "$work/photos" && sha256sum a.jpg) >"$work/pkg/zelfin.sum"
before=$(sha256sum "$work/photos/a.jpg" | cut -d' ' -f1)

fail() { echo "e2e-cli: $*"; cat "$work/err" 2>/dev/null || true; exit 1; }
# Runs the copy with no display of any kind; sets $status.
run() {
  set +e
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR \
    "$work/pkg/Fix Update.exe" "$@") >"$work/out" 2>"$work/err"
  status=$?
  set -e
}

run --check --folder "$work/photos"
[ "$status" -eq 0 ] || fail "--check on the untouched folder exited $status"
[ "$(sha256sum "$work/photos/a.jpg" | cut -d' ' -f1)" = "$before" ] || fail "--check changed the target"

run --folder "$work/photos"
[ "$status" -eq 0 ] || fail "applying exited $status"
grep -qx '\[1/1\] a.jpg' "$work/err" || fail "no progress line for a.jpg"
# The last line: what happened, where the old file is and how to undo it, in
# Japanese and English.
tail -n 1 "$work/err" | grep -q '^更新しました。1 個のﾌｧｲﾙを更新しました .*a\.jp~.*--restore.* / done: 1 file updated; .*(a\.jp~); to undo, run with --restore --folder$' \
  || fail "no Japanese and English summary: $(tail -n 1 "$work/err")"
[ "$(sha256sum "$work/photos/a.jpg" | cut -d' ' -f1)" != "$before" ] || fail "the target was not patched"
[ "$(sha256sum "$work/photos/a.jp~" | cut -d' ' -f1)" = "$before" ] || fail "the backup is not the old file"
[ "$(ls "$work/photos" | sort | tr '\n' ' ')" = "a.jpg a.jp~ " ] || fail "files left behind: $(ls "$work/photos")"

run --check --folder "$work/photos"
[ "$status" -eq 1 ] || fail "--check on the patched folder exited $status, not 1"

run --restore --folder "$work/photos"
[ "$status" -eq 0 ] || fail "--restore exited $status"
[ "$(sha256sum "$work/photos/a.jpg" | cut -d' ' -f1)" = "$before" ] || fail "--restore did not put the old file back"

run --folder
[ "$status" -eq 64 ] || fail "a usage error exited $status, not 64"

rm "$work/pkg/NVIEWLIB.DLL"
run --folder "$work/photos"
[ "$status" -eq 3 ] || fail "no library exited $status, not 3"
echo "e2e-cli: check, apply, check, restore, usage and a missing library, with no display"
