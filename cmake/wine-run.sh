#!/bin/sh
# wine-run.sh DIR PROGRAM [ARGUMENT...]  runs a Windows program under Wine
# wine-run.sh DIR --start                 makes a fresh prefix and keeps its wineserver running
# wine-run.sh DIR --end                   stops that wineserver and removes the prefix
#
# The prefix is DIR/prefix. Nothing of the desktop is reached: no display, no
# .NET or Gecko installers, no Wine debug output.
set -eu

dir=$1
shift
export WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver

case ${1-} in
--start)
    mkdir -p "$dir"
    "$server" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # Wine's background processes keep whatever output they inherit open, and
    # ctest waits for it to close; everything they say goes to the log.
    "$server" -p >"$dir/session.log" 2>&1
    "$wine" wineboot --init >>"$dir/session.log" 2>&1
    ;;
--end)
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    ;;
*)
    exec "$wine" "$@"
    ;;
esac
