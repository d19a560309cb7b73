#!/usr/bin/env bash
# Runs every scene on the test cluster into a temporary folder and checks that
# each wrote a non-empty PNG.   screenshots_test.sh SOURCE_DIR PROGRAM
set -euo pipefail
root=$1 program=$2
out=$(mktemp -d "${TMPDIR:-/tmp}/tessary-screens.XXXXXX")
trap 'rm -rf "$out"' EXIT
"$root/scripts/screenshots" --program "$program" "$out" >/dev/null
status=0
while read -r scene; do
  file="$out/$scene.png"
  if [ ! -s "$file" ] || [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
    echo "scene $scene wrote no PNG" >&2
    status=1
  fi
done < <("$program" --list)
exit $status
