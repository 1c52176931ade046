#!/usr/bin/env bash
# Builds the web applier: the applier's engine and the image library
# compiled to WebAssembly with Debian's emscripten, inlined with the page's
# scripts into one offline page, build-web/dist/zelfin.html (or
# $ZEL_WEB_BUILD). libjpeg-turbo, libpng, giflib and zlib come from the
# same Debian source packages as the other builds (image-libraries.sh),
# compiled once with emscripten and cached under build-web/thirdparty/.
# The page is copied into the authoring tool's folder, which puts it into
# every package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${ZEL_WEB_BUILD:-$root/build-web}
jobs=${ZEL_JOBS:-$(nproc)}

"$root/scripts/setup.sh"
# Debian's emscripten finds its JavaScript optimiser's parser (node-acorn)
# only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# shellcheck source=image-libraries.sh
. "$root/scripts/image-libraries.sh"
image_library_packages+=(zlib1g-dev)
prefix=$out/thirdparty/prefix
# No SIMD: libjpeg-turbo's is x86 assembly and libpng's SSE code needs
# WebAssembly SIMD, which older browsers lack. CMake's type-size probe
# misreads emscripten's objects (size_t came out as 7 bytes): the sizes of
# wasm32 are given instead.
image_libraries "$out/thirdparty" build-web \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DWITH_SIMD=0 -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
  -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 -- \
  emcc emar -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"

# Code page 932 has no table in emscripten's C library: the host's glibc
# writes one, which the engine compiles in.
mkdir -p "$out/gen"
table=$out/gen/cp932_table.inc
maker=$out/gen/cp932_table_maker
if [ ! -f "$table" ] || [ "$root/platform/web/cp932_table_maker.cpp" -nt "$table" ] ||
  [ "$root/platform/web/utf8_append.h" -nt "$table" ]; then
  c++ -std=c++20 -O2 -I"$root" -o "$maker" "$root/platform/web/cp932_table_maker.cpp"
  "$maker" "$table"
fi

if [ ! -f "$out/app/build.ninja" ]; then
  cmake -S "$root" -B "$out/app" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZEL_IMAGE_PREFIX="$prefix" -DZEL_CP932_TABLE="$table" >&2
fi
cmake --build "$out/app" -j "$jobs" >&2

linux_dist=${ZEL_LINUX_DIST:-$root/build/dist}
mkdir -p "$linux_dist"
cp -f "$out/app/dist/zelfin.html" "$linux_dist/zelfin.html"
echo "build-web: $out/app/dist/zelfin.html" >&2
