# Driving Windows programs under Wine the way a user does, on the virtual
# screen of a Wine session (cmake/wine-run.sh DIR --start): keys go in through
# xdotool, text through the X clipboard, which Wine shares with Windows
# programs. Sourced by the end-to-end test and the Wine screenshots.
# shellcheck shell=bash

# wine_session DIR — points DISPLAY and WINEPREFIX at the session in DIR.
wine_session() {
    WINE_SESSION=$1
    [ -s "$WINE_SESSION/display" ] || { echo "no Wine session is open in $WINE_SESSION" >&2; return 1; }
    export DISPLAY=:$(cat "$WINE_SESSION/display") WINEPREFIX=$WINE_SESSION/prefix
}

# windows_named TITLE — the visible windows whose title is exactly TITLE
# (a regular expression), one id a line.
windows_named() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true
}

# await_window TITLE [KNOWN...] — waits up to 15 s for a visible window of
# that title that is none of the KNOWN ids, and prints its id.
await_window() {
    local title=$1 w
    shift
    for _ in $(seq 150); do
        for w in $(windows_named "$title"); do
            case " $* " in
            *" $w "*) ;;
            *) echo "$w"; return 0 ;;
            esac
        done
        sleep 0.1
    done
    echo "no window \"$title\" appeared" >&2
    return 1
}

# await_gone ID — waits up to 15 s until the window ID is no longer visible.
await_gone() {
    for _ in $(seq 150); do
        xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.1
    done
    echo "window $1 is still open" >&2
    return 1
}

# activate ID — gives the window ID the keyboard focus.
activate() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
}

set_clipboard() {
    # xclip stays behind to serve the selection; with the caller's output
    # still open it would hold a "$(...)" around this open until another
    # program took the clipboard.
    printf '%s' "$1" | xclip -selection clipboard -in >/dev/null 2>&1
}

# The clipboard's text as it is, trailing line breaks included.
clipboard() {
    local text
    text=$(xclip -selection clipboard -out -target UTF8_STRING 2>/dev/null; printf .)
    printf '%s' "${text%.}"
}

# copy_out KEY... — presses the keys (e.g. ctrl+a ctrl+c) and prints what they
# put on the clipboard, waited for up to 10 s.
copy_out() {
    local sentinel="(nothing was copied)" text
    set_clipboard "$sentinel"
    xdotool key --clearmodifiers "$@"
    for _ in $(seq 100); do
        text=$(clipboard; printf .)
        text=${text%.}
        if [ "$text" != "$sentinel" ]; then
            printf '%s' "$text"
            return 0
        fi
        sleep 0.1
    done
    echo "keys $* copied nothing to the clipboard" >&2
    return 1
}

# paste_field TEXT — replaces the text of the field that has the focus with
# TEXT through the clipboard, and checks it by copying it back. Wine takes a
# moment to notice a new clipboard owner, so a paste that came too early
# (and pasted the old text) is done again.
paste_field() {
    local want=$1 got
    for attempt in 1 2 3 4 5; do
        set_clipboard "$want"
        sleep "0.$attempt"
        xdotool key --clearmodifiers ctrl+a ctrl+v
        got=$(copy_out ctrl+a ctrl+c; printf .)
        got=${got%.}
        # Windows keeps line breaks as CR LF, X as LF.
        [ "${got//$'\r'/}" = "$want" ] && return 0
    done
    echo "the field holds \"$got\" instead of \"$want\"" >&2
    return 1
}
