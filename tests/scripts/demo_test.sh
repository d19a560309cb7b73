#!/usr/bin/env bash
# The demo database lasts: made on the first set-up, started again by the
# second, with its data; the password files are the owner's only. A set-up
# that goes well prints nothing to stderr.
set -euo pipefail
root=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

export XDG_DATA_HOME
XDG_DATA_HOME=$(mktemp -d "${TMPDIR:-/tmp}/tessary-demo-test.XXXXXX")
chmod 0755 "$XDG_DATA_HOME"
trap '"$root/scripts/demo" --stop || true; rm -rf "$XDG_DATA_HOME"' EXIT

first=$("$root/scripts/demo" --setup 2>"$XDG_DATA_HOME/setup.err")
[ ! -s "$XDG_DATA_HOME/setup.err" ] || fail "the set-up of a fresh database printed: $(cat "$XDG_DATA_HOME/setup.err")"
(eval "$first"; psql -X -q -v ON_ERROR_STOP=1 -c "INSERT INTO orders VALUES (9999, 1, DATE '2026-12-13', 1.00)") \
  || fail "the demo user cannot write to the sample tables"
(eval "$first"; psql -X -q -A -t -c "SELECT count(*) FROM domain.tables WHERE tablename = 'O''Brien''s Notes'") \
  | grep -qx 1 || fail "the catalog views do not list the quoted table"
dir=$(eval "$first"; echo "$TESSARY_DEMO_DIR")
[ "$dir" = "$XDG_DATA_HOME/tessary/demo-db" ] || fail "the cluster is in $dir"
for file in demo.pw admin.pw; do
  [ "$(stat -c %a "$dir/$file")" = 600 ] || fail "$file is not 0600"
done

"$root/scripts/demo" --stop
second=$("$root/scripts/demo" --setup)
(eval "$second"; psql -X -q -A -t -c "SELECT count(*) FROM orders WHERE order_no = 9999") | grep -qx 1 \
  || fail "the second set-up lost the data of the first"
[ "$(eval "$first"; echo "$PGPASSWORD")" = "$(eval "$second"; echo "$PGPASSWORD")" ] \
  || fail "the password changed"
third=$("$root/scripts/demo" --setup)
[ "$second" = "$third" ] || fail "a set-up of a running cluster changed its parameters"
echo "demo: set up twice, data kept"
