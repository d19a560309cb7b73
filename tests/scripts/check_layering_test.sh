#!/usr/bin/env bash
# The layering check refuses every include of a header from a higher layer,
# controls and shell included, and allows the rest.
set -euo pipefail
root=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# file | included header | refused?
cases="
util/a.cpp|dblayer/connection.h|yes
dblayer/b.h|management/session/globalinfo.h|yes
scramble/c.cpp|controls/common/grid.h|yes
platform/gantrix/d.cpp|util/prompt.h|yes
platform/gantrix/e.cpp|util/twips.h|no
dblayer/f.cpp|util/twips.h|no
controls/common/g.cpp|controls/query/results/grid.h|yes
controls/catalogview/h.cpp|shell/mainwindow.h|yes
controls/catalogview/i.cpp|controls/common/tree.h|no
shell/j.cpp|controls/design/table/editor.h|no
management/k.cpp|scramble/ctpw.h|no
scramble/l.cpp|management/session/enums.h|no
util/m.cpp|platform/registry/registry.h|no
platform/sqldialect/n.cpp|platform/odbcdriver/odbcdriver.h|no
util/o.cpp|support/testdb.h|no
"
expected=""
while IFS='|' read -r file header refused; do
  [ -n "$file" ] || continue
  mkdir -p "$tree/$(dirname "$file")"
  printf '// a source\n#include "%s"\n' "$header" > "$tree/$file"
  [ "$refused" = yes ] && expected+="$file:2: includes $header"$'\n'
done <<< "$cases"

status=0
output=$("$root/scripts/check-layering" "$tree") || status=$?
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status, expected 1" >&2; exit 1; }
actual=$(sed 's/ (.*)$//' <<< "$output" | sort)
diff <(sort <<< "${expected%$'\n'}") <(echo "$actual") || { echo "FAIL: refused includes differ" >&2; exit 1; }

rm -rf "$tree"/*
mkdir -p "$tree/util" && printf '#include "util/prompt.h"\n' > "$tree/util/ok.cpp"
"$root/scripts/check-layering" "$tree" || { echo "FAIL: a clean tree was refused" >&2; exit 1; }
echo "check-layering: $(grep -c '|yes$' <<< "$cases") upward includes refused, the rest allowed"
