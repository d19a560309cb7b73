#!/usr/bin/env bash
# The layering check refuses every include of a header from a higher layer in
# every spelling, sibling controls and stand-ins among themselves included,
# the Form Dialog and the Visual Query from anywhere but the shell's documents,
# and a folder without a place in the order; it allows the rest.
set -euo pipefail
root=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# file | include as written | refused?
cases='
util/a.cpp|"dblayer/connection.h"|yes
dblayer/b.h|"management/session/globalinfo.h"|yes
scramble/c.cpp|"controls/common/grid.h"|yes
platform/gantrix/d.cpp|"util/prompt.h"|yes
platform/gantrix/e.cpp|"util/twips.h"|no
platform/plinthos/e2.cpp|"util/functions.h"|yes
dblayer/f.cpp|"util/twips.h"|no
controls/common/g.cpp|"controls/query/results/grid.h"|yes
controls/catalogview/h.cpp|"shell/mainwindow.h"|yes
controls/catalogview/i.cpp|"controls/common/tree.h"|no
shell/j.cpp|"controls/design/table/editor.h"|no
management/k.cpp|"scramble/ctpw.h"|no
scramble/l.cpp|"management/session/enums.h"|no
util/m.cpp|"platform/registry/registry.h"|no
platform/sqldialect/n.cpp|"platform/odbcdriver/odbcdriver.h"|yes
util/o.cpp|"support/testdb.h"|no
controls/query/results/p1.cpp|"shell/frmmain.h"|yes
controls/query/results/p2.cpp|<shell/frmmain.h>|yes
controls/query/results/p3.cpp|"../../../shell/frmmain.h"|yes
controls/query/results/p4.cpp|"../grid.h"|no
controls/catalogview/q1.cpp|"controls/query/results/resultgrid.h"|yes
controls/catalogview/q2.cpp|<controls/query/sqldialog/sqldialog.h>|yes
controls/catalogview/q3.cpp|"../query/strings.h"|yes
controls/query/q4.cpp|"controls/catalogview/catalogview.h"|no
controls/query/q5.cpp|"controls/design/table/editor.h"|yes
controls/design/table/q6.cpp|<controls/query/results/resultgrid.h>|no
controls/design/table/q7.cpp|"../../../shell/frmmain.h"|yes
controls/catalogview/r1.cpp|"shell/own.h"|no
controls/catalogview/shell/own.h|<QWidget>|no
util/r2.cpp|"../../shell/frmmain.h"|no
platform/treeview/s1.cpp|"platform/flexgrid/flexgrid.h"|yes
platform/treeview/s2.cpp|"../flexgrid/flexgrid.h"|yes
platform/flexgrid/s3.cpp|"platform/sqleditor/tessarydsqlinput.h"|no
platform/treeview/s9.cpp|"platform/keycodes/keycodes.h"|no
platform/flexgrid/s4.cpp|<platform/odbcdriver/odbcdriver.h>|yes
platform/gantrix/s5.cpp|"../odbcdriver/odbcdriver.h"|no
platform/odbcdriver/s6.cpp|<platform/sqldialect/dialect.h>|no
platform/vaultline/s7.cpp|"platform/vaultline/vault.h"|no
platform/vaultline/s8.cpp|"dblayer/connection.h"|yes
controls/design/u1.cpp|"controls/query/formdialog/qbe.h"|yes
controls/query/u2.cpp|<controls/query/visualquery/visualquery.h>|yes
controls/query/visualquery/u3.cpp|"controls/query/formdialog/qbeparts.h"|yes
controls/query/formdialog/u4.cpp|"../visualquery/visualquery.h"|yes
shell/u5.cpp|"controls/query/formdialog/qbe.h"|yes
shell/documents/u6.cpp|"controls/query/visualquery/visualquery.h"|no
controls/query/formdialog/u7.cpp|"../choosetable.h"|no
controls/query/visualquery/u8.cpp|"controls/query/visualquery/join.h"|no
'
expected=""
while IFS='|' read -r file header refused; do
  [ -n "$file" ] || continue
  mkdir -p "$tree/$(dirname "$file")"
  printf '// a source\n#include %s\n' "$header" > "$tree/$file"
  [ "$refused" = yes ] && expected+="$file:2: includes $header"$'\n'
done <<< "$cases"
# The definition editors' folder has its place, a new folder has none yet.
mkdir -p "$tree/controls/newfolder" && printf '// a source\n' > "$tree/controls/newfolder/t.cpp"
expected+="controls/newfolder/: has no place in the layer order"$'\n'

status=0
output=$("$root/scripts/check-layering" "$tree") || status=$?
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status, expected 1" >&2; exit 1; }
actual=$(sed 's/ (.*)$//' <<< "$output" | sort)
diff <(sort <<< "${expected%$'\n'}") <(echo "$actual") || { echo "FAIL: refused includes differ" >&2; exit 1; }
grep -qxF 'controls/query/results/p3.cpp:2: includes "../../../shell/frmmain.h" (that is shell/frmmain.h; shell is above controls/query)' <<< "$output" ||
  { echo "FAIL: a refusal names neither the header nor the rule" >&2; echo "$output" >&2; exit 1; }

rm -rf "${tree:?}"/*
mkdir -p "$tree/util" && printf '#include "util/prompt.h"\n' > "$tree/util/ok.cpp"
"$root/scripts/check-layering" "$tree" || { echo "FAIL: a clean tree was refused" >&2; exit 1; }
echo "check-layering: $(grep -c '|yes$' <<< "$cases") upward includes refused, the rest allowed"
