#!/usr/bin/env bash
# The corpus test as CTest runs it: fetch (or reuse) the corpus, then patch
# every file of it. Exit 77 (skipped) only when the corpus cannot be fetched.
set -uo pipefail
fetch=$1 corpus=$2 test=$3
"$fetch" "$corpus"
rc=$?
if [ $rc -eq 77 ]; then
  echo "corpus test skipped: the corpus packages cannot be fetched on this machine" >&2
  exit 77
fi
[ $rc -eq 0 ] || exit $rc
exec "$test" "$corpus/files"
