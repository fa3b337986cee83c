#!/bin/sh
# Runs the console harness on a console of its own under wineconsole, then
# shows its report: the console is the programs', so it writes there.
#   run_harness.sh PREFIX HARNESS KEY_ECHO TARVEX DEMO_DIR REPORT
set -u
export WINEPREFIX="$1" WINEDEBUG=-all
report="$6"
rm -f "$report"
wineconsole "$2" "$3" "$4" "$5" "$report" </dev/null >/dev/null 2>&1
status=$?
if [ -f "$report" ]; then
  cat "$report"
else
  echo "the harness wrote no report"
  status=1
fi
exit $status
