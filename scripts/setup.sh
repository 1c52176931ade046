#!/usr/bin/env bash
# Installs what the build, the tests and the run need on Debian 12, only when missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-translations-l10n
  libjpeg62-turbo-dev libpng-dev libgif-dev
  libssl-dev
  libgtest-dev
  fonts-ipaexfont-gothic
  xvfb xdotool xauth xclip x11-apps python3 chromium
  g++-mingw-w64-x86-64-posix nasm libz-mingw-w64-dev
  wine wine64
  dpkg-dev debian-archive-keyring
  librsvg2-bin lintian desktop-file-utils appstream
  emscripten
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# The browser tests' driver comes from npm. A Node.js from elsewhere may
# carry its own npm, which Debian's npm package would conflict with.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
echo "setup: installing ${missing[*]}" >&2
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
