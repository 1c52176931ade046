# Sourced by the scripts that drive real windows on a virtual display. Expects
# $work (the run's scratch folder) and sets $xvfb_pid; $app_pid is the program
# under test once started (empty before).
#
# Every step waits for the state the next one needs, up to a deadline, never
# for a fixed time. A window that closes while xdotool looks at it makes
# xdotool fail with an X error (BadWindow): that is a look that found nothing
# yet, never the outcome, so every look is simply repeated.

# Seconds since the script started, for deadlines.
now() { echo "$SECONDS"; }

# The first visible window whose name matches, or nothing; an X error during
# the look counts as nothing.
find_window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true
}

app_alive() { [ -n "${app_pid:-}" ] && kill -0 "$app_pid" 2>/dev/null; }

# Waits up to $2 seconds for a visible window named $1 and prints its id;
# fails when none appears or the program has ended.
wait_for_window() {
  local name=$1 deadline=$(( $(now) + $2 )) id=""
  while [ "$(now)" -le "$deadline" ]; do
    id=$(find_window "$name")
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    app_alive || return 1
    sleep 0.05
  done
  return 1
}

show_windows() {
  echo "e2e: windows now:"
  xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null || true
  echo "e2e: the program's output:"
  cat "$work/app.log"
}

# Sends $2 to the window $1 (found by name) while it is still there, until a
# window named $3 appears, and prints that window's id; a key sent before the
# window took input is lost, hence the repeats with growing waits. Fails when
# none appears or the program ends first.
press_until_window() {
  local name=$1 key=$2 wanted=$3 window attempt deadline found
  window=$(find_window "$name")
  for attempt in 1 2 3 4 5; do
    if [ -n "$window" ] && [ "$(find_window "$name")" = "$window" ]; then
      xdotool key --window "$window" "$key" 2>/dev/null || true
    fi
    deadline=$(( $(now) + 5 * attempt ))
    while [ "$(now)" -le "$deadline" ]; do
      found=$(find_window "$wanted")
      if [ -n "$found" ]; then echo "$found"; return 0; fi
      app_alive || return 1
      sleep 0.05
    done
  done
  return 1
}

# OK ends the program: a real click on the result window's button, 75 x 25,
# designed at (120, 48) of 209 x 88 and kept at that distance from the bottom
# right corner when the window grows for a longer text; repeated while the
# window stays and the program runs (a click that arrives before the button
# is ready is lost). Then the program's exit status must be 0.
close_with_ok() {
  local result=$1 deadline geometry status=0
  deadline=$(( $(now) + 30 ))
  while app_alive; do
    [ "$(now)" -le "$deadline" ] || { echo "e2e: the program did not end on OK"; show_windows; return 1; }
    if geometry=$(xdotool getwindowgeometry --shell "$result" 2>/dev/null); then
      eval "$geometry"
      xdotool mousemove $((X + WIDTH - 52)) $((Y + HEIGHT - 28)) click 1 2>/dev/null || true
    fi
    for _ in $(seq 20); do app_alive || break; sleep 0.05; done
  done
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || { echo "e2e: the program failed ($status)"; cat "$work/app.log"; return 1; }
}

# Xvfb on display number $1. Other runs on this machine look for free numbers
# at the same time: Xvfb's lock file settles who gets a number (a server that
# finds it taken exits), and -displayfd says when ours accepts connections.
# -noreset: by default the server resets when its last client leaves, and a
# client connecting during the reset is refused; every xdotool call is such a
# client.
start_display() {
  local n=$1 deadline
  : > "$work/display"
  exec 3> "$work/display"
  Xvfb ":$n" -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  deadline=$(( $(now) + 20 ))
  until grep -q '^[0-9]' "$work/display" 2>/dev/null; do
    kill -0 "$xvfb_pid" 2>/dev/null || { xvfb_pid=""; return 1; }
    [ "$(now)" -le "$deadline" ] || { kill "$xvfb_pid" 2>/dev/null; xvfb_pid=""; return 1; }
    sleep 0.05
  done
  if DISPLAY=":$n" xdotool getmouselocation >/dev/null 2>&1 && kill -0 "$xvfb_pid" 2>/dev/null; then return 0; fi
  kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  return 1
}

# A display of the run's own, exported as DISPLAY; numbers are tried from a
# random point in [$1, $1 + $2) so that parallel runs rarely collide.
open_display() {
  local first=$(( $1 + RANDOM % $2 )) n
  for n in $(seq "$first" $(( first + 40 ))); do
    [ -e "/tmp/.X$n-lock" ] && continue
    if start_display "$n"; then export DISPLAY=":$n"; return 0; fi
  done
  echo "e2e: no display could be started"
  return 1
}
