#!/bin/sh
# wine-run.sh DIR PROGRAM [ARGUMENT...]  runs a Windows program under Wine, in the session if one is open,
#                                         with no input, and ends with its status
# wine-run.sh DIR --start                 opens a session: a fresh prefix with its wineserver kept running,
#                                         on a virtual X screen with a window manager
# wine-run.sh DIR --end                   closes it: stops the wineserver and the screen, removes the prefix
#
# The prefix is DIR/prefix. Windows go to the session's own screen (Xvfb),
# never to the desktop of whoever runs the tests; there are no .NET or Gecko
# installers, no Wine debug output and no crash dialogs. QUORVIN_WINE_TRACE
# names Wine debug channels to trace all the same (msgbox: the text of every
# message box a program shows).
set -eu

dir=$1
shift
export WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -n "${QUORVIN_WINE_TRACE-}" ]; then
    WINEDEBUG=-all,trace+$QUORVIN_WINE_TRACE
fi
unset WAYLAND_DISPLAY
DISPLAY=
if [ -s "$dir/display" ]; then
    DISPLAY=:$(cat "$dir/display")
fi
export DISPLAY
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver

stop_screen() {
    for name in openbox xvfb; do
        if [ -s "$dir/$name.pid" ]; then
            kill "$(cat "$dir/$name.pid")" 2>/dev/null || true
        fi
        rm -f "$dir/$name.pid"
    done
    rm -f "$dir/display"
}

case ${1-} in
--start)
    mkdir -p "$dir"
    "$server" -k 2>/dev/null || true
    stop_screen
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # Wine's background processes and the X server keep whatever output they
    # inherit open, and ctest waits for it to close; all they say goes to logs.
    rm -f "$dir/display.new"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display.new" </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    tries=0
    until [ -s "$dir/display.new" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ]; then
            echo "Xvfb did not start; see $dir/xvfb.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    mv "$dir/display.new" "$dir/display"
    DISPLAY=:$(cat "$dir/display")
    # Without a window manager no Wine window is ever activated, so keyboard
    # focus and modality would go untested.
    openbox </dev/null >"$dir/openbox.log" 2>&1 &
    echo $! >"$dir/openbox.pid"
    "$server" -p >"$dir/session.log" 2>&1
    "$wine" wineboot --init >>"$dir/session.log" 2>&1
    # Debian's Wine 8 does not find the fonts of fonts-wine where that package
    # puts them; in the Windows fonts folder, where Windows keeps the same
    # faces, it does. Without them "MS Sans Serif" would be a serif stand-in.
    if [ -d /usr/share/wine/fonts ]; then
        ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    fi
    # A crash must end the program, not wait on a dialog until the timeout.
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >>"$dir/session.log" 2>&1
    ;;
--end)
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
    stop_screen
    rm -rf "$WINEPREFIX"
    ;;
*)
    # Wine starts its background programs (the desktop above all) on demand,
    # from whichever program first needs one, and they keep that program's
    # output open for as long as they run: ctest, which waits for a test's
    # output to close, would wait on a test that ended long before, until its
    # timeout. So the program writes to files, passed on as they grow and let
    # go of once it has ended.
    logs=$(mktemp -d)
    trap 'rm -rf "$logs"' EXIT
    : >"$logs/out"
    : >"$logs/err"
    "$wine" "$@" >"$logs/out" 2>"$logs/err" &
    program=$!
    trap 'kill "$program" 2>/dev/null || true' HUP INT TERM
    tail -s 0.05 -c +1 -f --pid="$program" "$logs/out" &
    tail -s 0.05 -c +1 -f --pid="$program" "$logs/err" >&2 &
    status=0
    wait "$program" || status=$?
    # A signal ends the wait, not the program: the trap has passed it on.
    while kill -0 "$program" 2>/dev/null; do
        status=0
        wait "$program" || status=$?
    done
    # The two tails end once they have passed on the last of the output.
    wait
    exit "$status"
    ;;
esac
