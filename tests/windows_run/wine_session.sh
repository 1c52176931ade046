# Sourced by the scripts that drive Windows programs under Wine on a virtual
# display: checks the tools, makes the run's scratch folder $work with a Wine
# prefix of its own (a prefix's windows all go to the display of the first
# program that drew in it), and on exit ends the program under test
# ($app_pid), a clipboard owner ($xclip_pid), Wine and the display, and
# removes $work. Then sources x_session.sh.
#   wine_session TOOL...   (Xvfb, xdotool and wine are always checked)
wine_session() {
  local tool
  for tool in Xvfb xdotool wine "$@"; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
  done
  work=$(mktemp -d)
  export ZEL_WINEPREFIX=$work/prefix
  xvfb_pid=""
  app_pid=""
  xclip_pid=""
  trap wine_session_end EXIT
  . "$(dirname "${BASH_SOURCE[0]}")/../support/x_session.sh"
}

wine_session_end() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xclip_pid" ] && kill "$xclip_pid" 2>/dev/null || true
  WINEPREFIX=$ZEL_WINEPREFIX wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
