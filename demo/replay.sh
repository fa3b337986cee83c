#!/usr/bin/env bash
# Replays the demo race day: writes its odds files, every pool's, as they
# stood minute by minute, from 9:30 to the last race's post, into a copy of
# demo/data, each changed file replaced whole (written beside it, then
# renamed).
#
#   demo/replay.sh [--interval SECONDS] [--from HH:MM] [--step MINUTES]
#                  [--record DATABASE] [--feed FOLDER] [DIRECTORY]
#
#   --interval  seconds between two readings (default 60; 0.5 and 0 work)
#   --from      the first reading shown (default 9:30)
#   --step      minutes of the day from one reading to the next (default 1)
#   --record    after every reading, record it with tarvex-odds record into
#               DATABASE, a new one (handy with --interval 0 to make a history
#               at once)
#   --feed      after every reading, also drop the day as JV-Data odds
#               records into FOLDER, one file a reading (HHMM.txt, written
#               under a hidden name, then renamed), as a feed's client
#               would: for tarvex-odds import --from jv-data --watch FOLDER
#   DIRECTORY   where the copy goes (default ${TMPDIR:-/tmp}/tarvex-replay);
#               it gets a data/ directory and a tarvex.env naming it, so
#               that Tarvex started there shows the replayed files
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${TARVEX_BUILD:-$here/../build}"
maker="$build/tools/make-demo-day"
odds="$build/cli/tarvex-odds"

interval=60
from="9:30"
step=1
database=""
feed=""
directory="${TMPDIR:-/tmp}/tarvex-replay"
refuse() { echo "replay.sh: $*" >&2; exit 2; }
# value OPTION "$@": the option's value, or a refusal when there is none.
value() { [ $# -ge 3 ] || refuse "$1 needs a value"; printf '%s' "$3"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --interval) interval=$(value "$1" "$@"); shift 2 ;;
    --from) from=$(value "$1" "$@"); shift 2 ;;
    --step) step=$(value "$1" "$@"); shift 2 ;;
    --record) database=$(value "$1" "$@"); shift 2 ;;
    --feed) feed=$(value "$1" "$@"); shift 2 ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    -*) echo "replay.sh: unknown option $1" >&2; exit 2 ;;
    *) directory="$1"; shift ;;
  esac
done
# A time of the day, H:MM or HH:MM from 0:00 to 23:59; anything else would
# replay a day that does not exist.
[[ "$from" =~ ^([01]?[0-9]|2[0-3]):[0-5][0-9]$ ]] ||
  refuse "--from $from is not a time of the day (H:MM, 0:00 to 23:59)"
[[ "$step" =~ ^[0-9]+$ ]] && [ "$((10#$step))" -ge 1 ] ||
  refuse "--step $step is not a whole number of minutes of 1 or more"
[[ "$interval" =~ ^([0-9]+(\.[0-9]*)?|\.[0-9]+)$ ]] ||
  refuse "--interval $interval is not a number of seconds"
step=$((10#$step))

needs_odds=${database:-$feed}
for program in "$maker" ${needs_odds:+"$odds"}; do
  if [ ! -x "$program" ]; then
    echo "replay.sh: $program is missing; build first (./build.sh build)" >&2
    exit 1
  fi
done

if [ -n "$database" ] && [ -e "$database" ]; then
  echo "replay.sh: $database exists; a second replay into it would add the day again (remove it or name another)" >&2
  exit 1
fi

minutes() { local h=${1%%:*} m=${1##*:}; echo $((10#$h * 60 + 10#$m)); }
first=$(minutes "$from")
last=$(minutes "$("$maker" --last-reading)")

mkdir -p "$directory/data"
[ -z "$feed" ] || mkdir -p "$feed"
cp "$here/data/"* "$directory/data/"
printf '[TOSKA]=data\n' >"$directory/tarvex.env"
echo "replaying $from to $("$maker" --last-reading) into $directory/data" >&2

minute=$first
while :; do
  at=$(printf '%d:%02d' $((minute / 60)) $((minute % 60)))
  "$maker" --every-pool --at "$at" "$directory/data"
  if [ -n "$database" ]; then
    "$odds" record --settle-ms 0 --db "$database" "$directory/data" >/dev/null
  fi
  if [ -n "$feed" ]; then
    # The bracket exacta, which the racing authority does not sell, is left
    # out of the records, and export says so each time: not news here.
    name=$(printf '%02d%02d' $((minute / 60)) $((minute % 60)))
    "$odds" export --to jv-data -o "$feed/.$name.txt" "$directory/data" \
      2> >(grep -v 'leave out its bracket exacta' >&2)
    mv -f "$feed/.$name.txt" "$feed/$name.txt"
  fi
  echo "$at" >&2
  [ "$minute" -ge "$last" ] && break
  minute=$((minute + step))
  [ "$minute" -gt "$last" ] && minute=$last
  sleep "$interval"
done
