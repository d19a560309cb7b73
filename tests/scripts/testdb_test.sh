#!/usr/bin/env bash
# Two test clusters started side by side are independent; stopping removes each folder.
set -euo pipefail
root=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

a=$("$root/scripts/testdb" start)
b=$("$root/scripts/testdb" start)
dir_a=$(eval "$a"; echo "$TESSARY_TESTDB_DIR")
dir_b=$(eval "$b"; echo "$TESSARY_TESTDB_DIR")
trap '"$root/scripts/testdb" stop "$dir_a" || true; "$root/scripts/testdb" stop "$dir_b" || true' EXIT

[ "$dir_a" != "$dir_b" ] || fail "both clusters share $dir_a"
port_a=$(eval "$a"; echo "$PGPORT")
port_b=$(eval "$b"; echo "$PGPORT")
[ "$port_a" != "$port_b" ] || fail "both clusters listen on $port_a"

(eval "$a"; psql -X -q -c "create table only_in_a(x int)") || fail "cluster a refused a table"
(eval "$b"; psql -X -q -A -t -c "select count(*) from pg_tables where tablename = 'only_in_a'") | grep -qx 0 \
  || fail "cluster b sees the table of cluster a"
(eval "$a"; PGPASSWORD=wrong psql -X -q -c "select 1" 2>/dev/null) && fail "a wrong password was accepted"

"$root/scripts/testdb" stop "$dir_a"
[ ! -e "$dir_a" ] || fail "$dir_a still exists after stop"
(eval "$b"; psql -X -q -A -t -c "select 1") | grep -qx 1 || fail "stopping a stopped b too"
"$root/scripts/testdb" stop "$dir_b"
[ ! -e "$dir_b" ] || fail "$dir_b still exists after stop"
trap - EXIT
echo "testdb: 2 clusters side by side, both removed"
