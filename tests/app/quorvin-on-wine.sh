#!/usr/bin/env bash
# quorvin-on-wine.sh SESSION QUORVIN STANDIN VERSION
#
# The real quorvin.exe under Wine, driven as a user drives it on the Wine
# session's screen: keys through xdotool, text through the clipboard.
#  - started as "quorvin.exe -reverse -stylesheet C:\x.qss", it neither
#    reads the style sheet nor mirrors its windows;
#  - Enter with four empty fields gives the message, and no tag window;
#  - four fields pasted in and Enter: the block copied out of the tag window
#    is the one written out below, marks and non-ASCII letters escaped;
#  - the main window's frame is sizable with minimise and maximise, About's
#    is fixed without them and not in the taskbar (as Wine tells X);
#  - Help > About, System Info: starts the program that Wine's registry names
#    in its PATH value (STANDIN, which leaves a record that it ran), and with
#    neither registry key says the tool is unavailable;
#  - Help > Update opens; File > Exit ends the program with status 0.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../tools/wine-desktop.sh"

session=$1 quorvin=$2 standin=$3
# The message boxes and About carry the version in their captions.
version=${4//./\\.}
wine_session "$session"
wine_run="$here/../../cmake/wine-run.sh"
work=$(mktemp -d)
program=
cleanup() {
    if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

check() {
    echo "-- $*"
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
wine_reg() {
    "$wine_run" "$session" reg "$@" >/dev/null 2>&1
}
# expect_message TEXT — the message box is up and says TEXT; Enter closes it.
expect_message() {
    local box message
    box=$(await_window "Quorvin $version")
    activate "$box"
    message=$(copy_out ctrl+c)
    [[ $message == *"$1"* ]] || fail "the message box says: ${message//$'\r'/}"
    xdotool key Return
    await_gone "$box"
}
# What the frame of window ID lets the user do, from the Motif hints Wine
# sets for it.
frame_functions() {
    local functions names=() bit name
    functions=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/^[^=]*= *[^,]*, *\([^,]*\),.*/\1/p')
    for bit in 2:resize 4:move 8:minimise 16:maximise 32:close; do
        name=${bit#*:}
        (((functions & ${bit%%:*}) != 0)) && names+=("$name")
    done
    echo "${names[*]}"
}

# Quorvin takes no command line; Qt would read these two, mirroring the
# windows and applying a style sheet read from the file, which here would
# retitle the main window.
cat >"$WINEPREFIX/drive_c/x.qss" <<'SHEET'
QMainWindow { qproperty-windowTitle: "Styled from C:/x.qss"; }
SHEET
"$wine_run" "$session" "$quorvin" -reverse -stylesheet 'C:\x.qss' >"$work/quorvin.log" 2>&1 &
program=$!
main=$(await_window '(Quorvin|Styled from C:/x.qss)')
activate "$main"

check "Started with -reverse -stylesheet C:\\x.qss: not restyled, not mirrored"
[ "$(xdotool getwindowname "$main")" = Quorvin ] || fail "the style sheet in C:\\x.qss was read"
# The File menu opens under its title, at the left of a window laid out left
# to right and at the right of a mirrored one.
before=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort)
xdotool key alt+f
menu=
for _ in $(seq 100); do
    menu=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --name '' 2>/dev/null | sort) | head -n 1)
    [ -n "$menu" ] && break
    sleep 0.1
done
[ -n "$menu" ] || fail "Alt+F opened no File menu"
eval "$(xdotool getwindowgeometry --shell "$main" | sed 's/^/MAIN_/')"
eval "$(xdotool getwindowgeometry --shell "$menu" | sed 's/^/MENU_/')"
((MENU_X < MAIN_X + MAIN_WIDTH / 2)) ||
    fail "the File menu opened at x=$MENU_X, in the right half of the main window (x=$MAIN_X, $MAIN_WIDTH wide): mirrored"
xdotool key Escape
await_gone "$menu"
# The menu bar keeps the keyboard until a second Escape gives it back.
xdotool key Escape

check "The main window: a sizable frame with minimise and maximise, in the taskbar"
[ "$(frame_functions "$main")" = "resize move minimise maximise close" ] ||
    fail "the main window's frame allows: $(frame_functions "$main")"
if xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; then
    fail "the main window is not in the taskbar"
fi

check "Enter with four empty fields: the message, and no tag window"
xdotool key Return
expect_message "Please enter data in one or more fields."
[ "$(windows_named Quorvin | wc -l)" -eq 1 ] || fail "a tag window opened for four empty fields"

check "Four fields through the clipboard, Enter, and the block copied from the tag window"
title='Sailing "boats" <b> & co: été 🚀'
keywords=$'sailing, boats,\nharbour, 北海'
description='  Where to see boats; blanks kept.  '
author='Zoë Ann Lee'
activate "$main"
paste_field "$title" || fail "pasting the title"
for field in "$keywords" "$description" "$author"; do
    xdotool key Tab
    paste_field "$field" || fail "pasting into the next field"
done
xdotool key Return
tags=$(await_window Quorvin "$main")
activate "$tags"
copied=$(copy_out ctrl+a ctrl+c; printf .)
copied=${copied%.}
# Line by line, without the CR of each line break: the X clipboard carries
# line breaks as LF where Windows has CR LF.
expected='<HTML>
<HEAD>
<TITLE>Sailing "boats" &lt;b&gt; &amp; co: &#233;t&#233; &#128640;</TITLE>
<META http-equiv="content-type" content="text/html; charset=iso-8859-1">
<META name="generator" content="Orrinvale'"'"'s Quorvin">
<META name="author" content="Zo&#235; Ann Lee">
<META name="description" content="  Where to see boats; blanks kept.  ">
<META name="keywords" content="sailing, boats,
harbour, &#21271;&#28023;">
<META name="title" content="Sailing &quot;boats&quot; &lt;b&gt; &amp; co: &#233;t&#233; &#128640;">
</HEAD>
</HTML>'
if [ "${copied//$'\r'/}" != "$expected" ]; then
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "${copied//$'\r'/}") >&2 || true
    fail "the tag window's block differs from the expected one (- expected, + copied)"
fi
[[ $copied == *"</HTML>" ]] || fail "the block does not end in </HTML>"

check "Help > About: a fixed dialog frame, not in the taskbar; System Info with PATH naming a program starts it"
tools="$WINEPREFIX/drive_c/Quorvin Tools"
mkdir -p "$tools"
cp "$standin" "$tools/msinfo32.exe"
wine_reg add 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /v PATH /t REG_SZ /d 'C:\Quorvin Tools\msinfo32.exe' /f ||
    fail "cannot set the PATH value"
activate "$main"
xdotool key alt+h a
about=$(await_window "About Quorvin $version")
activate "$about"
# Wine hands the window's Windows styles on to X: no resize, minimise or
# maximise, and not in the taskbar.
[ "$(frame_functions "$about")" = "move close" ] ||
    fail "About's frame allows: $(frame_functions "$about")"
xprop -id "$about" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "About is in the taskbar"
xdotool key alt+s
for _ in $(seq 300); do
    [ -e "$tools/msinfo32.exe.ran" ] && break
    sleep 0.1
done
[ -e "$tools/msinfo32.exe.ran" ] || fail "System Info did not start the program named by PATH"
[ -z "$(windows_named "Quorvin $version")" ] || fail "System Info showed a message although the program started"

check "System Info with neither registry key: the message, and About stays open"
wine_reg delete 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /f || fail "cannot delete the MSINFO key"
wine_reg delete 'HKLM\SOFTWARE\Microsoft\Shared Tools Location' /f || true
if wine_reg query 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' || wine_reg query 'HKLM\SOFTWARE\Microsoft\Shared Tools Location'; then
    fail "a registry key is still there"
fi
rm -f "$tools/msinfo32.exe.ran"
activate "$about"
xdotool key alt+s
expect_message "System Information Is Unavailable At This Time"
[ ! -e "$tools/msinfo32.exe.ran" ] || fail "a program started without a registry key"
[ -n "$(windows_named "About Quorvin $version")" ] || fail "About closed with the message"
activate "$about"
xdotool key Escape
await_gone "$about"

check "Help > Update opens"
activate "$main"
xdotool key alt+h u
await_window 'Quorvin Update' >/dev/null

check "File > Exit ends the program"
activate "$main"
xdotool key alt+f x
status=0
for _ in $(seq 150); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "the program is still running after File > Exit"
wait "$program" || status=$?
program=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "quorvin.exe did all of the above under Wine"
