#!/bin/sh
# The Wine prefix and server a test run shares (a CTest fixture).
#   wine-server.sh start <prefix folder>   a fresh prefix and a persistent server
#   wine-server.sh stop <prefix folder>    ends the server
set -e
action=$1
export WINEPREFIX="$2"
server=/usr/lib/wine/wineserver
case "$action" in
  start)
    # A prefix left by an earlier run may hold its registry values: start clean.
    if [ -d "$WINEPREFIX" ]; then "$server" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"; fi
    mkdir -p "$WINEPREFIX"
    # The server and the programs wineboot leaves running outlive this
    # script: they must not hold the test runner's output open.
    "$server" -p </dev/null >/dev/null 2>&1
    "$(dirname "$0")/wine-run.sh" "$WINEPREFIX" wineboot --init </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k 2>/dev/null || true
    ;;
  *)
    echo "usage: $0 start|stop <prefix>" >&2
    exit 2
    ;;
esac
