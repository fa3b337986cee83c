#!/bin/sh
# Runs the console harness on a console of its own under wineconsole, then
# shows its report: the console is the programs', so it writes there.
#   run_harness.sh PREFIX HARNESS KEY_ECHO TARVEX DEMO_DIR REPORT
set -u
export WINEPREFIX="$1" WINEDEBUG=-all
report="$6"

run_once() {
  rm -f "$report"
  # A copy of the demo, so debug.txt lands outside the repository.
  copy=$(mktemp -d)
  cp -r "$5" "$copy/demo"
  rm -f "$copy/demo/debug.txt"
  wineconsole "$2" "$3" "$4" "$copy/demo" "$report" </dev/null >/dev/null 2>&1
  status=$?
  rm -rf "$copy"
  if [ ! -f "$report" ]; then
    echo "the harness wrote no report"
    status=1
    return
  fi
  cat "$report"
}

run_once "$@"
# Wine 8's console now and then stops answering ReadConsoleOutputW for good
# (seen only under load). That is Wine's, not a finding: once more, once.
if grep -q "the harness hung reading the screen buffer" "$report" 2>/dev/null; then
  echo "Wine's console stopped answering; running the harness once more"
  run_once "$@"
fi
exit $status
