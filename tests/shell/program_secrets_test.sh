#!/usr/bin/env bash
# The password a user starts the program with, as -u USER,PASSWORD or in
# TESSARY_PASSWORD, is gone from the memory every user can read
# (/proc/PID/cmdline and /proc/PID/environ) before QApplication is built.
# The offscreen platform's configuration file is a pipe that this script
# holds open: the program waits for it inside QApplication's constructor,
# and the script looks while it waits.
#   program_secrets_test.sh PROGRAM
set -euo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tessary-secrets-test.XXXXXX")
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export TESSARY_REGISTRY=$work/registry.ini
screen=$work/screen.json
mkfifo "$screen"

# Starts the program as the arguments say, waits until it reads the pipe and
# fails when `secret` is in its command line or environment.
check() {
  local label=$1 secret=$2
  shift 2
  # Read and write, so that opening it waits for nobody and the program reads
  # until this script closes it.
  exec 3<>"$screen"
  QT_QPA_PLATFORM="offscreen:configfile=$screen" "$@" 3>&- &
  pid=$!
  local waiting=
  for _ in $(seq 1 600); do
    # find fails when a descriptor closes while it reads the directory, as
    # one does while the program starts: that is only "not yet".
    waiting=$(find "/proc/$pid/fd" -lname "$screen" 2>/dev/null | head -n 1 || true)
    [ -n "$waiting" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$label: the program ended before building QApplication"
    sleep 0.1
  done
  [ -n "$waiting" ] || fail "$label: the program never read the platform's configuration"
  tr '\0' '\n' < "/proc/$pid/cmdline" | grep -qF -- "$secret" && fail "$label: the password is in /proc/PID/cmdline"
  tr '\0' '\n' < "/proc/$pid/environ" | grep -qF -- "$secret" && fail "$label: the password is in /proc/PID/environ"
  printf '{}\n' >&3
  exec 3>&-
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

check "-u USER,PASSWORD" "Secret4Arg" "$program" -n localhost:1 -d DB -u "USER,Secret4Arg"
check "TESSARY_PASSWORD" "Secret4Env" env TESSARY_PASSWORD=Secret4Env "$program" -n localhost:1 -d DB -u USER
echo "program: no password readable while it starts"
