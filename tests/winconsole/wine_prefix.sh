#!/bin/sh
# Makes the Wine prefix the Windows tests run in, once, and keeps its server
# running while they run; "stop" ends that server.
#   wine_prefix.sh start|stop PREFIX
set -eu
export WINEPREFIX="$2" WINEDEBUG=-all
case "$1" in
  start)
    if [ ! -f "$WINEPREFIX/.tarvex-ready" ]; then
      mkdir -p "$WINEPREFIX"
      wineboot -i >/dev/null 2>&1
      # No display driver: wineconsole then gives a full console with no
      # window and no terminal.
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.tarvex-ready"
    fi
    # The server and Wine's own services detached from our output, or ctest
    # would wait for them; a server already up (another run) serves as well.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    ;;
  *)
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
    ;;
esac
