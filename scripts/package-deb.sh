#!/usr/bin/env bash
# Builds the Debian package of the authoring tool (zelforge_VERSION_ARCH.deb)
# from build/ and checks it as Debian's own tools do: lintian must report no
# error, the menu entry must pass desktop-file-validate and the AppStream
# metadata appstreamcli validate. Prints the package's path on standard
# output; everything else goes to standard error.
#
#   scripts/package-deb.sh [--no-build] [--build-dir DIR] [--out DIR]
#
# --no-build packages the build as it is (the tests do, after building);
# otherwise scripts/build.sh brings build/ up to date first. --out defaults
# to DIR/deb/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
out=
do_build=1
usage() { echo "usage: scripts/package-deb.sh [--no-build] [--build-dir DIR] [--out DIR]" >&2; exit 64; }
while [ $# -gt 0 ]; do
  case $1 in
    --no-build) do_build=; shift ;;
    --build-dir) [ $# -ge 2 ] || usage; build=$(cd "$2" && pwd); shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    *) echo "package-deb: unknown argument: $1" >&2; usage ;;
  esac
done
out=${out:-$build/deb}

if [ -n "$do_build" ]; then
  "$root/scripts/build.sh" >&2
  "$root/scripts/build-web.sh" >&2
fi
for tool in cpack dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "package-deb: $tool is missing: run scripts/setup.sh" >&2; exit 1; }
done
if [ ! -f "$build/CPackDebConfig.cmake" ]; then
  echo "package-deb: $build is not a configured build: run scripts/build.sh" >&2
  exit 1
fi

# cpack works in a folder of its own; only the package is kept.
mkdir -p "$out"
work=$(mktemp -d "$out/.package-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack --config "$build/CPackDebConfig.cmake" -B "$work/cpack" >&2)
debs=("$work"/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package-deb: cpack made no single .deb" >&2; exit 1; }
# Checked where it was made: only a package that passes reaches $out, and an
# earlier one of the same name is not left there to pass for this one.
deb=${debs[0]}
rm -f "$out/$(basename "$deb")"

echo "package-deb: lintian $(basename "$deb")" >&2
lintian --fail-on error --info "$deb" >&2 || { echo "package-deb: lintian reports errors; no package written" >&2; exit 1; }

# The two metadata files as the package installs them.
dpkg-deb -x "$deb" "$work/root"
status=0
for desktop in "$work"/root/usr/share/applications/*.desktop; do
  # Its hints are suggestions; a warning is a fault like an error.
  said=$(desktop-file-validate "$desktop" 2>&1) || status=1
  [ -z "$said" ] || echo "$said" >&2
  if grep -qE ': (error|warning): ' <<<"$said"; then status=1; fi
done
for metainfo in "$work"/root/usr/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$metainfo" >&2 || status=1
done
[ "$status" -eq 0 ] || { echo "package-deb: the menu entry or the AppStream metadata (packaging/) is not valid; no package written" >&2; exit 1; }
mv -f "$deb" "$out/"
echo "$out/$(basename "$deb")"
