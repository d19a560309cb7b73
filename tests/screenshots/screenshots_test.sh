#!/usr/bin/env bash
# Runs every scene on the test cluster into a temporary folder (the program
# fails a blank picture) and checks that each wrote a PNG of the size the
# table sizes gives it.   screenshots_test.sh SOURCE_DIR PROGRAM
set -euo pipefail
root=$1 program=$2
out=$(mktemp -d "${TMPDIR:-/tmp}/tessary-screens.XXXXXX")
trap 'rm -rf "$out"' EXIT
"$root/scripts/screenshots" --program "$program" "$out" >/dev/null
declare -A expected
while read -r scene width height; do
  expected[$scene]="${width}x$height"
done < <(grep -v '^#' "$root/tests/screenshots/sizes")
status=0
while read -r scene; do
  file="$out/$scene.png"
  if [ ! -s "$file" ] || [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
    echo "scene $scene wrote no PNG" >&2
    status=1
    continue
  fi
  # The width and the height: the first words of the header chunk.
  size=$(od -An -tu1 -j16 -N8 "$file" | awk '{ print ($1*2^24 + $2*2^16 + $3*2^8 + $4) "x" ($5*2^24 + $6*2^16 + $7*2^8 + $8) }')
  # A "*" stands for a side that follows what the scene shows of the machine.
  if [[ "$size" != ${expected[$scene]:-} ]]; then
    echo "scene $scene is $size, not ${expected[$scene]:-listed in tests/screenshots/sizes}" >&2
    status=1
  fi
  unset "expected[$scene]"
done < <("$program" --list)
for scene in "${!expected[@]}"; do
  echo "tests/screenshots/sizes lists $scene, which is no scene" >&2
  status=1
done
exit $status
