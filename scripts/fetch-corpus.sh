#!/usr/bin/env bash
# Fetches the corpus the library's corpus test patches: JPEG files made by
# cameras and by other programs, as Debian packages ship them for their own
# tests. The packages are downloaded, never installed, through a private apt
# state under DIR (sources: the machine's own apt configuration) and their
# JPEG files copied to DIR/files/<package>/. Cached: nothing is fetched again
# while DIR holds the files of the same package list. Exit 77 when they
# cannot be fetched (no network, no such package), for the test to skip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: fetch-corpus.sh DIR}
# About 3 MB of packages, 90 files: camera files of many makers (EXIF
# readers' samples), and photographs and EXIF-orientation files written by
# other encoders.
packages=(golang-github-rwcarlsen-goexif-dev golang-github-disintegration-imaging-dev)
# And the test pictures in the image libraries' own sources, which the build
# fetched already (image-libraries.sh): libjpeg-turbo's baseline,
# progressive, arithmetic-coded and 12-bit files, libpng's JPEG.
sources=$root/build/thirdparty/src
stamp=$out/.fetched-from
wanted="${packages[*]} +sources"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then exit 0; fi

# shellcheck source=private-apt.sh
. "$root/scripts/private-apt.sh"
rm -rf "$out"
mkdir -p "$out/debs" "$out/files"
private_apt_options "$out/apt"
log=$out/fetch.log
if ! "${private_apt[@]}" update >"$log" 2>&1; then
  echo "fetch-corpus: the package lists cannot be fetched (see $log)" >&2
  exit 77
fi
if ! (cd "$out/debs" && "${private_apt[@]}" download "${packages[@]}") >>"$log" 2>&1; then
  echo "fetch-corpus: ${packages[*]} cannot be downloaded (see $log)" >&2
  exit 77
fi
for deb in "$out"/debs/*.deb; do
  name=$(dpkg-deb -f "$deb" Package)
  mkdir -p "$out/unpacked/$name" "$out/files/$name"
  dpkg-deb -x "$deb" "$out/unpacked/$name"
  find "$out/unpacked/$name" -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) -print0 |
    while IFS= read -r -d '' f; do cp "$f" "$out/files/$name/"; done
done
if [ -d "$sources" ]; then
  mkdir -p "$out/files/image-library-sources"
  find "$sources" -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) -print0 |
    while IFS= read -r -d '' f; do cp "$f" "$out/files/image-library-sources/"; done
fi
# Only the files are kept: the lists and packages are ten times their size.
rm -rf "$out/unpacked" "$out/apt" "$out/debs"
echo "$wanted" > "$stamp"
