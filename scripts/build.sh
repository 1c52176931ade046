#!/usr/bin/env bash
# Installs what is missing, builds the image libraries NVIEWLIB.DLL carries
# inside it (once, image-libraries.sh), then configures (once) and builds
# incrementally into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build"
jobs=${ZEL_JOBS:-$(nproc)}
# shellcheck source=image-libraries.sh
. "$root/scripts/image-libraries.sh"
image_libraries "$build/thirdparty" build -DCMAKE_POSITION_INDEPENDENT_CODE=ON -- gcc ar
prefix=$build/thirdparty/prefix
if [ ! -f "$build/build.ninja" ] || ! grep -q "^ZEL_IMAGE_PREFIX:PATH=$prefix\$" "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_IMAGE_PREFIX="$prefix" >/dev/null
fi
cmake --build "$build" -j "$jobs"
