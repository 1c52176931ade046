#!/usr/bin/env bash
# Cross-builds the Windows programs (zelforge.exe, zelfin.exe) and
# NVIEWLIB.DLL into build-windows/ (or $ZEL_WIN_BUILD). libjpeg-turbo, libpng
# and giflib have no Windows builds in Debian: their Debian source packages,
# of the versions the Linux build uses, are built statically with MinGW once
# (image-libraries.sh), cached under build-windows/thirdparty/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${ZEL_WIN_BUILD:-$root/build-windows}
jobs=${ZEL_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake

"$root/scripts/setup.sh"
# shellcheck source=image-libraries.sh
. "$root/scripts/image-libraries.sh"

prefix=$out/thirdparty/prefix
image_libraries "$out/thirdparty" build-windows \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZEL_WIN_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -- \
  "$triple-gcc-posix" "$triple-ar" -DZLIB_INCLUDE_DIR=/usr/$triple/include -DZLIB_LIBRARY=/usr/$triple/lib/libz.a

if [ ! -f "$out/app/build.ninja" ]; then
  cmake -S "$root" -B "$out/app" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZEL_WIN_PREFIX="$prefix" >&2
fi
cmake --build "$out/app" -j "$jobs" >&2

# The authoring tool's folder gains the Windows applier and library: a
# distribution file named "*.exe" gets these.
linux_dist=${ZEL_LINUX_DIST:-$root/build/dist}
mkdir -p "$linux_dist/windows"
cp -f "$out/app/dist/zelfin.exe" "$linux_dist/windows/zelfin.exx"
cp -f "$out/app/dist/NVIEWLIB.DLL" "$linux_dist/windows/NVIEWLIB.DLL"

# What a Windows author downloads: the tool folder as one zip (the authoring
# tool, the applier template, the library and a short read-me), unpacked and
# run as it is.
zip_dir=$out/zip/zelforge-windows
rm -rf "$out/zip" && mkdir -p "$zip_dir"
cp "$out/app/dist/zelforge.exe" "$out/app/dist/zelfin.exx" "$out/app/dist/NVIEWLIB.DLL" "$zip_dir/"
cp "$root/zelforge/windows/README-ja.txt" "$zip_dir/"
# The web applier's page (scripts/build-web.sh) goes into every package made
# with the Windows tool as well.
if [ -f "$linux_dist/zelfin.html" ]; then
  cp -f "$linux_dist/zelfin.html" "$zip_dir/"
  cp -f "$linux_dist/zelfin.html" "$out/app/dist/zelfin.html"
fi
(cd "$out/zip" && cmake -E tar cf "$out/zelforge-windows.zip" --format=zip zelforge-windows)
echo "build-windows: $out/zelforge-windows.zip" >&2
