#!/usr/bin/env bash
# Runs every scene with the layout check at 96 and at 120 dpi; fails on any
# control or caption cut in a scene's window, which it prints.
#   layoutcheck_test.sh SOURCE_DIR PROGRAM
set -euo pipefail
root=$1 program=$2
out=$(mktemp -d "${TMPDIR:-/tmp}/tessary-layout.XXXXXX")
trap 'rm -rf "$out"' EXIT
status=0
for dpi in 96 120; do
  if ! "$root/scripts/screenshots" --program "$program" --check-layout --dpi "$dpi" "$out/$dpi" >/dev/null 2>"$out/$dpi.log"; then
    echo "at $dpi dpi:" >&2
    grep -E '^(scene |tessary_screenshots:)' "$out/$dpi.log" >&2 || cat "$out/$dpi.log" >&2
    status=1
  fi
done
exit $status
