# Sourced by build.sh and build-windows.sh: libjpeg-turbo, libpng and giflib
# built as static libraries from the Debian source packages of the versions
# the system's development packages have, so that NVIEWLIB.DLL carries its
# image libraries inside it on every system and the package's own library
# decides every byte it writes. Sources come through a private apt state
# (private-apt.sh) over the machine's own archives; the result is cached in
# the given folder, keyed by those versions.
#
# image_libraries DIR LABEL TOOLCHAIN_ARGS... -- CC AR ZLIB_ARGS...
#   DIR/prefix receives include/ and lib/ (libjpeg.a, libpng16.a, libgif.a).
#   TOOLCHAIN_ARGS go to CMake (e.g. a toolchain file); CC and AR build
#   giflib; ZLIB_ARGS tell libpng's CMake where zlib is.

# shellcheck source=private-apt.sh
. "$(dirname "${BASH_SOURCE[0]}")/private-apt.sh"

# The development packages whose sources are built. The web build adds
# zlib1g-dev: emscripten has no zlib of its own without a download.
image_library_packages=(libjpeg62-turbo-dev libpng-dev libgif-dev)

image_library_sources() {
  local p
  for p in "${image_library_packages[@]}"; do
    dpkg-query -W -f='${source:Package}=${source:Version}\n' "$p"
  done
}

# Fetches the sources into DIR/src: the exact version the system links, or,
# when the archive has moved on, the newest revision of the same upstream
# release that can be fetched.
fetch_image_library_sources() {
  local third=$1 label=$2
  mkdir -p "$third/apt/parts" "$third/src"
  machine_source_lines > "$third/apt/sources.list"
  if [ ! -s "$third/apt/sources.list" ]; then
    echo "$label: the machine's apt configuration names no archive to fetch sources from" >&2
    exit 1
  fi
  local private_apt
  private_apt_options "$third/apt"
  local apt=("${private_apt[@]}"
    -o "Dir::Etc::SourceList=$third/apt/sources.list"
    -o "Dir::Etc::SourceParts=$third/apt/parts")
  "${apt[@]}" update >&2
  local opts=("${apt[@]:2}") s name version upstream v fetched
  for s in $(image_library_sources); do
    name=${s%%=*} version=${s#*=}
    upstream=${version%-*}
    if (cd "$third/src" && "${apt[@]}" source "$s" >&2); then continue; fi
    fetched=
    for v in $(apt-cache "${opts[@]}" madison "$name" | awk -F'|' '/Sources/ {gsub(/ /, "", $2); print $2}'); do
      [ "${v%-*}" = "$upstream" ] || continue
      echo "$label: $s is not in the archive; trying $name=$v" >&2
      if (cd "$third/src" && "${apt[@]}" source "$name=$v" >&2); then fetched=1; break; fi
    done
    # An archive may list a version whose files only another suite holds:
    # ask each suite for its own, and keep it when the release matches.
    if [ -z "$fetched" ]; then
      for r in $(awk '{ print $(NF-1) }' "$third/apt/sources.list" | sort -u); do
        echo "$label: trying $name from $r" >&2
        (cd "$third/src" && "${apt[@]}" source "$name/$r" >&2) || continue
        if [ -d "$third/src/$name-${upstream#*:}" ]; then fetched=1; break; fi
      done
    fi
    [ -n "$fetched" ] || { echo "$label: no source of $name $upstream can be fetched" >&2; exit 1; }
  done
}

image_libraries() {
  local third=$1 label=$2
  shift 2
  local toolchain=()
  while [ "$1" != "--" ]; do toolchain+=("$1"); shift; done
  shift
  local cc=$1 ar=$2
  shift 2
  local zlib=("$@")
  local prefix=$third/prefix stamp=$third/prefix/.built-from wanted
  wanted=$(image_library_sources | tr '\n' ' ')
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then return 0; fi
  echo "$label: building $wanted(once)" >&2

  rm -rf "$third"
  mkdir -p "$prefix/lib" "$prefix/include"
  fetch_image_library_sources "$third" "$label"

  local cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release "${toolchain[@]}"
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib")
  local jpeg png gif
  jpeg=$(find "$third/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
  png=$(find "$third/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)
  gif=$(find "$third/src" -maxdepth 1 -type d -name 'giflib-*' | head -n1)
  local pic=()
  [[ " ${toolchain[*]} " == *"POSITION_INDEPENDENT_CODE=ON"* ]] && pic=(-fPIC)

  # zlib, when its source was asked for: fifteen C files, compiled directly
  # like giflib below; libpng then finds it in the prefix.
  local zsrc
  zsrc=$(find "$third/src" -maxdepth 1 -type d -name 'zlib-*' | head -n1)
  if [ -n "$zsrc" ]; then
    mkdir -p "$third/build-zlib"
    local zobjs=() z
    for z in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
      uncompr zutil; do
      "$cc" -O2 "${pic[@]}" -DHAVE_UNISTD_H -c "$zsrc/$z.c" -o "$third/build-zlib/$z.o"
      zobjs+=("$third/build-zlib/$z.o")
    done
    "$ar" rcs "$prefix/lib/libz.a" "${zobjs[@]}"
    cp "$zsrc/zlib.h" "$zsrc/zconf.h" "$prefix/include/"
  fi

  cmake -S "$jpeg" -B "$third/build-jpeg" "${cmake_common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF >&2
  cmake --build "$third/build-jpeg" -j "$jobs" >&2
  cmake --install "$third/build-jpeg" >&2

  cmake -S "$png" -B "$third/build-png" "${cmake_common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
    "${zlib[@]}" >&2
  cmake --build "$third/build-png" -j "$jobs" >&2
  cmake --install "$third/build-png" >&2

  # giflib builds with a plain Makefile meant for the host; its library is
  # eight C files, compiled here directly.
  mkdir -p "$third/build-gif"
  local objs=() c
  for c in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    [ -f "$gif/$c.c" ] || continue
    "$cc" -O2 "${pic[@]}" -c "$gif/$c.c" -o "$third/build-gif/$c.o"
    objs+=("$third/build-gif/$c.o")
  done
  "$ar" rcs "$prefix/lib/libgif.a" "${objs[@]}"
  cp "$gif/gif_lib.h" "$prefix/include/"

  echo "$wanted" > "$stamp"
}
