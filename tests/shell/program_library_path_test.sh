#!/usr/bin/env bash
# The program looks for its libraries only in its own library folder and the
# system's, never in the folder it is started from: a library left there by
# someone else is not loaded. The loader's own trace names every file it tries
# while the program starts (the start ends at once on a platform that does
# not exist; the libraries are loaded by then).
#   program_library_path_test.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/tessary-library-path-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
(ulimit -c 0; LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/trace" QT_QPA_PLATFORM=none-such "$program" >/dev/null 2>&1) 2>/dev/null || true
cat "$work"/trace.* > "$work/tried"
grep -q 'trying file=/' "$work/tried" || { echo "FAIL: the loader's trace names no file it tried" >&2; exit 1; }
if grep 'trying file=' "$work/tried" | grep -v 'trying file=/'; then
  echo "FAIL: the program looks for libraries in the folder it was started from" >&2
  exit 1
fi
echo "ok: libraries only from absolute folders"
