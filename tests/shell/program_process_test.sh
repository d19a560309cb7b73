#!/usr/bin/env bash
# The program as processes on a private session bus (run under
# dbus-run-session with the build's share/ in XDG_DATA_DIRS, the test
# cluster's parameters in the environment, offscreen):
#  - the bus activates it for automation: nothing connected, no command line
#    read; showTessary twice keeps one program; connectDB connects, and a
#    second connectDB closes the first session before it opens the next;
#    while a statement runs in its SQL Dialog, every automation call and hook
#    is refused with the busy error and changes nothing;
#  - started by a user with -n, -d, -u and the password in TESSARY_PASSWORD,
#    it connects, runs a statement in its SQL Dialog, and Exit ends it with code 0, the session kept in the
#    recent sessions without its password;
#  - started by the bus with a damaged settings file, it answers the call
#    before it tells the user about the file.
#   program_process_test.sh PROGRAM
set -euo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tessary-process-test.XXXXXX")
pid=
locker=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$locker" ] && kill "$locker" 2>/dev/null; rm -rf "$work"' EXIT
export TESSARY_REGISTRY=$work/registry.ini TESSARY_TEST_HOOKS=1
node="$PGHOST:$PGPORT"
caption="Tessary [$PGUSER,$PGDATABASE,$node]"

bus() { gdbus call --session "$@"; }
# Waits until the bus name has an owner; false after a minute.
await_name() {
  for _ in $(seq 1 600); do
    bus --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true && return 0
    sleep 0.1
  done
  return 1
}
owner_pid() {
  bus --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID "$1" | sed -E 's/.*uint32 ([0-9]+).*/\1/'
}
hook() { local pid=$1 method=$2; shift 2; bus --dest "org.tessary.Test.p$pid" --object-path /Test --method "org.tessary.Test.$method" "$@"; }
moravel() { local method=$1; shift; bus --dest org.tessary.Moravel --object-path /Moravel --method "org.tessary.Moravel.$method" "$@"; }
backends() {
  psql -X -q -A -t -c "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'Tessary $1'"
}
# The SQL Dialog a connect opens follows it once its own connection is in.
await_sql_dialog() {
  for _ in $(seq 1 100); do [ "$(hook "$1" execute '"SELECT 1"')" = "(true,)" ] && return 0; sleep 0.1; done
  return 1
}
gone() { for _ in $(seq 1 600); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done; return 1; }

# --- automation ---
# The bus starts the program with the environment it was given.
bus --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.UpdateActivationEnvironment \
  "{'TESSARY_REGISTRY': '$TESSARY_REGISTRY', 'TESSARY_TEST_HOOKS': '1'}" >/dev/null
[ "$(moravel showTessary)" = "()" ] || fail "showTessary answered something"
pid=$(owner_pid org.tessary.Moravel)
tr '\0' ' ' < "/proc/$pid/cmdline" | grep -q -- "tessary --automation $" || fail "not started for automation"
await_name "org.tessary.Test.p$pid" || fail "no test hooks"
hook "$pid" state | grep -qF "(['Tessary', 'Not Connected', '', '', ''],)" || fail "automation start: $(hook "$pid" state)"
moravel showTessary >/dev/null
[ "$(owner_pid org.tessary.Moravel)" = "$pid" ] || fail "a second showTessary started another program"

moravel connectDB "$PGUSER" "$PGPASSWORD" "$PGDATABASE" "$node" >/dev/null
hook "$pid" state | grep -qF "$caption" || fail "connectDB: $(hook "$pid" state)"
await_sql_dialog "$pid" || fail "connectDB opened no SQL Dialog"
first=$(backends "$pid")
[ "$first" -ge 1 ] || fail "connectDB opened no connection"
moravel connectDB "$PGUSER" "$PGPASSWORD" "$PGDATABASE" "$node" >/dev/null
hook "$pid" state | grep -qF "$caption" || fail "second connectDB: $(hook "$pid" state)"
await_sql_dialog "$pid" || fail "the second connectDB opened no SQL Dialog"
[ "$(backends "$pid")" = "$first" ] || fail "the first session stayed open beside the second"

# A statement of the SQL Dialog waits for an advisory lock that a psql of the
# test holds; while it waits, every call is refused and changes nothing.
key=$$
advisory() { psql -X -q -A -t -c "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objid = $key AND $1"; }
mkfifo "$work/locker"
psql -X -q < "$work/locker" >/dev/null &
locker=$!
exec 3>"$work/locker"
echo "SELECT pg_advisory_lock($key);" >&3
for _ in $(seq 1 600); do [ "$(advisory granted)" = 1 ] && break; sleep 0.1; done
[ "$(advisory granted)" = 1 ] || fail "the test could not take its lock"
hook "$pid" execute "\"SELECT 'waited' AS x FROM (SELECT pg_advisory_xact_lock($key)) AS l\"" >"$work/execute.out" &
running=$!
for _ in $(seq 1 600); do [ "$(advisory "NOT granted")" = 1 ] && break; sleep 0.1; done
[ "$(advisory "NOT granted")" = 1 ] || fail "the statement does not wait for the lock"
refused() {
  local answer
  answer=$("$@" 2>&1) && fail "$* answered while a statement runs: $answer"
  grep -qF "org.tessary.Moravel.Error.Busy" <<<"$answer" || fail "$*: $answer"
}
refused moravel showTessary
refused moravel connectDB "$PGUSER" "$PGPASSWORD" "$PGDATABASE" "$node"
refused hook "$pid" state
refused hook "$pid" execute '"SELECT 2"'
refused hook "$pid" firstRow
refused hook "$pid" quit
echo "SELECT pg_advisory_unlock($key);" >&3
exec 3>&-
wait "$locker"
locker=
wait "$running" || fail "the waiting statement's call failed"
[ "$(cat "$work/execute.out")" = "(true,)" ] || fail "the waiting statement: $(cat "$work/execute.out")"
[ "$(hook "$pid" firstRow)" = "(['waited'],)" ] || fail "after the wait: $(hook "$pid" firstRow)"
hook "$pid" state | grep -qF "$caption" || fail "after the wait: $(hook "$pid" state)"
[ "$(backends "$pid")" = "$first" ] || fail "a refused call changed the session's connections"
hook "$pid" quit >/dev/null
gone "$pid" || fail "quit did not end the automation program"
pid=

# --- started by a user ---
# Results fill the grid row by row (the profile's clipped view off).
profile=$(grep -m1 -F '\LRUConnections]' "$TESSARY_REGISTRY" | sed 's/\\LRUConnections]$/\\Profile]/')
[ -n "$profile" ] || fail "the recent sessions key is missing"
{ head -n -1 "$TESSARY_REGISTRY"; printf '%s\nCLIPPED_RESULTVIEW=sz:False\n' "$profile"; tail -n 1 "$TESSARY_REGISTRY"; } \
  > "$work/registry.new"
chmod 0600 "$work/registry.new"
mv "$work/registry.new" "$TESSARY_REGISTRY"
env -u PGPASSWORD TESSARY_PASSWORD="$PGPASSWORD" "$program" -n "$node" -d "$PGDATABASE" -u "$PGUSER" &
pid=$!
await_name "org.tessary.Test.p$pid" || fail "no test hooks"
for _ in $(seq 1 600); do hook "$pid" state | grep -qF "$caption" && break; sleep 0.1; done
hook "$pid" state | grep -qF "$caption" || fail "the command line did not connect: $(hook "$pid" state)"
await_sql_dialog "$pid" || fail "the command line's connect opened no SQL Dialog"
bus --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner \
  org.tessary.Moravel | grep -q false || fail "a user's start owns the automation name"
# The connect opened an SQL Dialog; a statement with a quote and a quoted
# mixed-case name runs there and shows its row.
sql=$'"SELECT \'a\'\'b\' AS x, 42 AS \\"Mixed Case\\""'
[ "$(hook "$pid" execute "$sql")" = "(true,)" ] || fail "no active SQL Dialog"
row=$(hook "$pid" firstRow)
[ "$row" = "([\"a'b\", '42'],)" ] || fail "first row: $row"
hook "$pid" quit >/dev/null
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "Exit ended the program with code $status"
grep -qF "$PGUSER" "$TESSARY_REGISTRY" || fail "the session is not among the recent sessions"
grep -qF "$PGPASSWORD" "$TESSARY_REGISTRY" && fail "the password is stored in the clear"

# --- a damaged settings file at an automation start ---
# The notice about it waits until the program owns its bus name, so the call
# that started it is answered.
printf 'garbage \211\n' > "$work/damaged.ini"
chmod 0600 "$work/damaged.ini"
bus --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.UpdateActivationEnvironment \
  "{'TESSARY_REGISTRY': '$work/damaged.ini', 'TESSARY_TEST_HOOKS': '1'}" >/dev/null
answer=$(moravel showTessary --timeout 20 2>&1) || fail "a damaged settings file kept the start from answering: $answer"
pid=$(owner_pid org.tessary.Moravel)
kill "$pid"
gone "$pid" || fail "the program with a damaged settings file did not end"
pid=
echo "program: automation and a user's start pass"
