#!/usr/bin/env bash
# Starts or stops the wine server of the private prefix in which the Windows
# program's tests run:
#   wine_server.sh start|stop <prefix directory>
# "start" makes the prefix on first use and leaves a persistent server with
# its services running, so that each test's wine start takes a fraction of a
# second; "stop" ends that server and every process of the prefix.
set -euo pipefail
action=$1
export WINEPREFIX=$2
# No console noise, no Mono/Gecko installers, no menu entries in $HOME.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

case "$action" in
  start)
    mkdir -p "$WINEPREFIX"
    # A server of this prefix left by an interrupted run would refuse a new one.
    wineserver -k </dev/null >/dev/null 2>&1 || true
    # Stays up 60 s after the last wine process ends, should "stop" never run.
    # The server and the services that wineboot starts outlive this script:
    # they must not hold on to its output, or ctest waits for them.
    wineserver -p60 </dev/null >/dev/null 2>&1
    # Makes the prefix on first use (some seconds), else only starts its
    # services (about one second).
    wineboot --init </dev/null >"$WINEPREFIX/wineboot.log" 2>&1
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop <prefix>" >&2
    exit 2
    ;;
esac
