#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program in a real X window and works it as a user would: keys and clicks through
# xdotool, what is shown read back from screenshots and the clipboard.
# Usage: smoke.sh PROGRAM   (under xvfb-run, with a screen of 24-bit colour)
set -euo pipefail

program=$1
FAILURE_SHOT=${SMOKE_FAILURE_SHOT:-/tmp/ormasto-smoke-failure.png}
. "$(dirname "$0")/../lib/x11-user.sh"

# The number of distinct colours in a screen rectangle WxH+X+Y.
colours_in() { convert "$work/shot.png" -crop "$1" +repage -format '%k' info:; }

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
    local left=$X width bar=$((Y + HEIGHT - status_height))
    for width in 100 120 160 80 80; do
        [ "$(colours_in "40x$status_height+$((left + 2))+$bar")" -gt 2 ] || return 1
        left=$((left + width + 6))
    done
}
empty_client() {
    shoot
    background=$(pixel $((X + 300)) $((Y + HEIGHT - 150)))
    [ "$(colours_in 560x200+$((X + 20))+$((Y + HEIGHT - status_height - 220)))" = 1 ] &&
        panels_with_text
}
wait_for 60 empty_client || fail "client area not empty or a status panel without text"
[ "$background" != "255,255,255" ] || fail "the client area is white, not the window colour"
echo "client area $background, five status panels with text"

focus "$main"

menu_item "Init" "Erstelle Hopfield Netz ..."
wait_for 60 has_window '^Erstelle Hopfield Netz$' || fail "the create-network dialog did not open"
dialog=$(window_named '^Erstelle Hopfield Netz$')
focus "$dialog"
xdotool type --delay 50 10
xdotool key Tab
xdotool type --delay 50 10
xdotool key Return
locate_grid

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

menu_item "Matrizen" "Zeige Matrix"
# Cells (0, 0) and (3, 2) active.
clicked=("#........." ".........." "...#......" ".........." ".........." ".........."
    ".........." ".........." ".........." "..........")
expected=$(state_text clicked; printf .) # the dot keeps the last line end from $(...)
expected=${expected%.}
expect_message "$expected" "Zeige Matrix"
echo "Zeige Matrix copied the state text"

end_by_ende
echo "closed cleanly"
