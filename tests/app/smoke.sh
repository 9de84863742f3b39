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
# A drop-down menu of the program is on screen (a tooltip is no menu).
menu_open() {
    local w
    for w in $(xdotool search --onlyvisible --class '^ormasto$' 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q POPUP_MENU && return 0
    done
    return 1
}
running() { kill -0 "$pid" 2>/dev/null; }
ended() { ! running; }

# Without a window manager keys go nowhere until a window has been given the focus.
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
focus() {
    xdotool windowfocus "$1"
    wait_for 30 focused "$1" || fail "window $1 did not take the focus"
}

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
# keys given there; an open menu has the keyboard. Moving right makes the first item current;
# in the first menu nothing is current, and Up goes round to the last item.
choose() {
    local entry=$1
    shift
    geometry "$main"
    xdotool mousemove $((X + 15)) $((Y + 8)) click 1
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
# The five panels are 100, 120, 160, 80 and 80 pixels wide, a few pixels apart; each begins
# with text.
panels_with_text() {
    local left=$X width
    for width in 100 120 160 80 80; do
        [ "$(colours_in 40x17+$((left + 2))+$((Y + HEIGHT - 17)))" -gt 2 ] || return 1
        left=$((left + width + 6))
    done
}
empty_client() {
    shoot
    background=$(pixel $((X + 300)) $((Y + HEIGHT - 150)))
    [ "$(colours_in 560x200+$((X + 20))+$((Y + HEIGHT - 17 - 220)))" = 1 ] && panels_with_text
}
wait_for 60 empty_client || fail "client area not empty or a status panel without text"
[ "$background" != "255,255,255" ] || fail "the client area is white, not the window colour"
echo "client area $background, five status panels with text"

focus "$main"

choose 1 Return # "Init", "Erstelle Hopfield Netz ..."
wait_for 60 has_window '^Erstelle Hopfield Netz$' || fail "the create-network dialog did not open"
dialog=$(window_named '^Erstelle Hopfield Netz$')
focus "$dialog"
xdotool type --delay 50 10
xdotool key Tab
xdotool type --delay 50 10
xdotool key Return
grid_shown() {
    geometry "$main"
    [ "$WIDTH" = 600 ] && [ "$HEIGHT" -gt 517 ]
}
wait_for 60 grid_shown || fail "no 10 x 10 grid of 50-pixel cells: window ${WIDTH}x$HEIGHT"
# The grid of 500 x 500 pixels sits right above the status bar.
left=$X
top=$((Y + HEIGHT - 17 - 500))

focus "$main"
xdotool mousemove $((left + 25)) $((top + 25)) click 1
xdotool mousemove $((left + 3 * 50 + 25)) $((top + 2 * 50 + 25)) click 1
two_blue_cells() {
    shoot
    [ "$(pixel $((left + 25)) $((top + 25)))" = "0,0,255" ] &&
        [ "$(pixel $((left + 3 * 50 + 25)) $((top + 2 * 50 + 25)))" = "0,0,255" ]
}
wait_for 60 two_blue_cells || fail "the clicked cells did not turn blue"
[ "$(pixel $((left + 75)) $((top + 25)))" = "255,255,255" ] || fail "cell (1, 0) is not white"
[ "$(pixel $((left + 50)) $((top + 25)))" = "0,0,0" ] || fail "no grid line at pixel column 50"
[ "$(pixel $((left + 3 * 50 + 25)) $((top + 2 * 50)))" = "0,0,0" ] || fail "no grid line at row 100"
echo "cells (0, 0) and (3, 2) blue, the others white, grid lines black"

focus "$main"
choose 3 Return # "Matrizen", "Zeige Matrix"
wait_for 60 has_window '^Ormasto$' || fail "Zeige Matrix showed no message box"
box=$(window_named '^Ormasto$')
focus "$box"
xdotool key ctrl+c
expected=""
for ((y = 0; y < 10; ++y)); do
    for ((x = 0; x < 10; ++x)); do
        if { [ $x = 0 ] && [ $y = 0 ]; } || { [ $x = 3 ] && [ $y = 2 ]; }; then
            expected+=" 1"
        else
            expected+=" -1"
        fi
    done
    expected+=$'\r\n'
done
copied() { [ "$(xclip -o -selection clipboard 2>/dev/null | od -c)" = "$(printf '%s' "$expected" | od -c)" ]; }
wait_for 30 copied || fail "Ctrl+C copied $(xclip -o -selection clipboard 2>&1 | head -c 200)"
echo "Zeige Matrix copied the state text"
xdotool key Return
wait_for 30 sh -c "! xdotool search --onlyvisible --name '^Ormasto$' >/dev/null 2>&1" ||
    fail "the message box did not close"

focus "$main"
choose 0 Up Return # "DESK", "Ende"
wait_for 60 ended || fail "Ende did not end the program"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "closed cleanly"
