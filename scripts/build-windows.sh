#!/usr/bin/env bash
# Cross-builds the Windows applier (zelfin.exe) and NVIEWLIB.DLL into
# build-windows/ (or $ZEL_WIN_BUILD). libjpeg-turbo, libpng and giflib have
# no Windows builds in Debian: their Debian source packages, of the versions
# the Linux build uses, are fetched through a private apt configuration (the
# machine's own is never touched) and built statically with MinGW once; the
# result is cached under build-windows/thirdparty/ keyed by those versions.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${ZEL_WIN_BUILD:-$root/build-windows}
jobs=${ZEL_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake

"$root/scripts/setup.sh"
# shellcheck source=private-apt.sh
. "$root/scripts/private-apt.sh"

# Source package name and version behind each Linux development package.
source_of() { dpkg-query -W -f='${source:Package}=${source:Version}' "$1"; }
sources=("$(source_of libjpeg62-turbo-dev)" "$(source_of libpng-dev)" "$(source_of libgif-dev)")
third=$out/thirdparty
prefix=$third/prefix
stamp=$prefix/.built-from
wanted="${sources[*]}"

build_thirdparty() {
  rm -rf "$third"
  mkdir -p "$third/apt/parts" "$third/src" "$prefix"
  # Only deb-src lines, for the archives the machine's own apt configuration
  # names: its binary indexes stay as they are.
  machine_source_lines > "$third/apt/sources.list"
  if [ ! -s "$third/apt/sources.list" ]; then
    echo "build-windows: the machine's apt configuration names no archive to fetch sources from" >&2
    exit 1
  fi
  local private_apt
  private_apt_options "$third/apt"
  local apt=("${private_apt[@]}"
    -o "Dir::Etc::SourceList=$third/apt/sources.list"
    -o "Dir::Etc::SourceParts=$third/apt/parts")
  "${apt[@]}" update >&2
  # The exact version the Linux build links; when the archive has moved on,
  # the newest revision of the same upstream release that can be fetched.
  local opts=("${apt[@]:2}") s name version upstream v
  for s in "${sources[@]}"; do
    name=${s%%=*} version=${s#*=}
    upstream=${version%-*}
    if (cd "$third/src" && "${apt[@]}" source "$s" >&2); then continue; fi
    local fetched=
    for v in $(apt-cache "${opts[@]}" madison "$name" | awk -F'|' '/Sources/ {gsub(/ /, "", $2); print $2}'); do
      [ "${v%-*}" = "$upstream" ] || continue
      echo "build-windows: $s is not in the archive; trying $name=$v" >&2
      if (cd "$third/src" && "${apt[@]}" source "$name=$v" >&2); then fetched=1; break; fi
    done
    [ -n "$fetched" ] || { echo "build-windows: no source of $name $upstream can be fetched" >&2; exit 1; }
  done

  local cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZEL_WIN_PREFIX="$prefix"
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

  local jpeg png gif
  jpeg=$(find "$third/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
  png=$(find "$third/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)
  gif=$(find "$third/src" -maxdepth 1 -type d -name 'giflib-*' | head -n1)

  cmake -S "$jpeg" -B "$third/build-jpeg" "${cmake_common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF >&2
  cmake --build "$third/build-jpeg" -j "$jobs" >&2
  cmake --install "$third/build-jpeg" >&2

  cmake -S "$png" -B "$third/build-png" "${cmake_common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
    -DZLIB_INCLUDE_DIR=/usr/$triple/include -DZLIB_LIBRARY=/usr/$triple/lib/libz.a >&2
  cmake --build "$third/build-png" -j "$jobs" >&2
  cmake --install "$third/build-png" >&2

  # giflib builds with a plain Makefile meant for the host; its library is
  # eight C files, compiled here directly.
  mkdir -p "$third/build-gif"
  local objs=()
  for c in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    [ -f "$gif/$c.c" ] || continue
    $triple-gcc-posix -O2 -c "$gif/$c.c" -o "$third/build-gif/$c.o"
    objs+=("$third/build-gif/$c.o")
  done
  $triple-ar rcs "$prefix/lib/libgif.a" "${objs[@]}"
  cp "$gif/gif_lib.h" "$prefix/include/"

  echo "$wanted" > "$stamp"
}

if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
  echo "build-windows: building ${sources[*]} for Windows (once)" >&2
  build_thirdparty
fi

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
(cd "$out/zip" && cmake -E tar cf "$out/zelforge-windows.zip" --format=zip zelforge-windows)
echo "build-windows: $out/zelforge-windows.zip" >&2
