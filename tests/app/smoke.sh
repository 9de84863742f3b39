#!/bin/bash
# Starts the program in a real X window and works it as a user would: keys and clicks through
# xdotool, what is shown read back from screenshots and the clipboard.
# Usage: smoke.sh PROGRAM   (under xvfb-run, with a screen of 24-bit colour)
set -euo pipefail

program=$1
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    import -window root "${SMOKE_FAILURE_SHOT:-/tmp/ormasto-smoke-failure.png}" 2>/dev/null || true
    exit 1
}

# Runs the command until it succeeds, every 0.2 s, for at most the given seconds.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
# The program's windows on screen: the main window, and a menu while one is open.
windows_shown() { xdotool search --onlyvisible --class '^ormasto$' 2>/dev/null | wc -l; }
menu_open() { [ "$(windows_shown)" -ge 2 ]; }
menu_closed() { [ "$(windows_shown)" -eq 1 ]; }
running() { kill -0 "$pid" 2>/dev/null; }
ended() { ! running; }

# Sets X, Y, WIDTH and HEIGHT of a window.
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

shoot() { import -window root "$work/shot.png"; }
# The colour of a screen pixel as r,g,b in 0..255.
pixel() {
    local p="p{$1,$2}"
    convert "$work/shot.png" -format "%[fx:int(255*$p.r)],%[fx:int(255*$p.g)],%[fx:int(255*$p.b)]" info:
}
# The number of distinct colours in a screen rectangle WxH+X+Y.
colours_in() { convert "$work/shot.png" -crop "$1" +repage -format '%k' info:; }

# Opens the first menu of the bar, moves right to the menu wanted (0 = "DESK") and presses the
# keys given there; an open menu has the keyboard.
choose() {
    local entry=$1
    shift
    geometry "$main"
    xdotool mousemove --sync $((X + 15)) $((Y + 8)) click 1
    wait_for 30 menu_open || fail "the menu did not open"
    for ((i = 0; i < entry; ++i)); do xdotool key Right; done
    xdotool key "$@"
}

"$program" &
pid=$!

wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA"
main=$(window_named '^QIVRA$')
geometry "$main"
[ "$X,$Y" = "123,193" ] || fail "window at $X,$Y"
[ "$WIDTH" = 600 ] || fail "window $WIDTH wide"

# The empty client area in one colour, the window's, and the status bar with text at its bottom.
empty_client() {
    shoot
    background=$(pixel $((X + 300)) $((Y + HEIGHT - 150)))
    [ "$(colours_in 560x200+$((X + 20))+$((Y + HEIGHT - 17 - 220)))" = 1 ] &&
        [ "$(colours_in 90x17+$((X + 2))+$((Y + HEIGHT - 17)))" -gt 2 ]
}
wait_for 60 empty_client || fail "client area not empty or status bar without text"
[ "$background" != "255,255,255" ] || fail "the client area is white, not the window colour"
echo "client area $background, status bar with text"

xdotool windowfocus --sync "$main"
choose 0 Up Return
wait_for 60 ended || fail "Ende did not end the program"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "closed cleanly"
