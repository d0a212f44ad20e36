#!/usr/bin/env bash
# Runs screenreader.py against quorvin on the real accessibility bus: a
# virtual X screen, a session bus of its own (which starts the AT-SPI bus
# and registry when asked), Debian's python3-pyatspi as the client. Skipped
# (77) when one of them is not installed; tools/test installs them all.
# Usage: test_screenreader.sh QUORVIN [--dump]
set -euo pipefail

skip() {
    echo "skipped: $* is not installed"
    exit 77
}
command -v Xvfb >/dev/null || skip "Xvfb (xvfb)"
command -v dbus-run-session >/dev/null || skip "dbus-run-session (dbus-bin)"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "the AT-SPI bus (at-spi2-core)"
# Debian's own Python, which has Debian's pyatspi, whatever python3 is first on PATH.
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "pyatspi (python3-pyatspi)"

# Only the buses this test starts.
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS

scratch=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# The server picks a free display and writes its number once it takes clients.
# -noreset: a server that resets when its last client leaves (the AT-SPI
# bus launcher, just started) turns away the clients that come meanwhile.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
[ -s "$scratch/display" ] || { cat "$scratch/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"

dbus-run-session -- /usr/bin/python3 -u "$(dirname "${BASH_SOURCE[0]}")/screenreader.py" "$@"
