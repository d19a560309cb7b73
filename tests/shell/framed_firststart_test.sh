#!/usr/bin/env bash
# The first main window on a real X server, framed by a window manager whose
# title bars are taller than the style draws them, on screens of 1280x800,
# 1366x768 and 1920x1080.   framed_firststart_test.sh PROGRAM OPENBOX_CONFIG
set -euo pipefail
program=$1 config=$2
ready=$(mktemp -d "${TMPDIR:-/tmp}/tessary-wm.XXXXXX")
trap 'rm -rf "$ready"' EXIT
status=0
for size in 1280x800 1366x768 1920x1080; do
  echo "screen $size"
  # The window manager runs the startup command once it manages windows.
  xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
    openbox --config-file "$1" --startup "touch $3/$4" >/dev/null 2>&1 &
    wm=$!
    trap "kill $wm" EXIT
    for _ in $(seq 1 100); do
      [ -e "$3/$4" ] && break
      sleep 0.1
    done
    TESSARY_TEST_WM_PID=$wm QT_QPA_PLATFORM=xcb "$2" --gtest_filter=FirstStart.TheFramedFirstMainWindowEndsInsideTheAvailableArea' \
    framed "$config" "$program" "$ready" "$size" || status=1
done
exit $status
