#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Entering a pattern by dragging, in a real X window, driven only as a user would: a drag across
# a row in one fast move paints every cell of it, a drag from a blue cell clears the cells it
# passes, "Alle Neuronen inaktiv" clears the grid, and Ctrl+Z takes back each of them as one
# step; the key F6 runs "Ein Schritt".
# Usage: painting.sh PROGRAM   (under xvfb-run, with a screen of 24-bit colour)
set -euo pipefail

program=$1
FAILURE_SHOT=${E2E_FAILURE_SHOT:-/tmp/ormasto-e2e-painting-failure.png}
. "$(dirname "$0")/../lib/x11-user.sh"

# Presses at cell ($1, $2), moves with the button held to cell ($3, $4) in one jump, releases.
drag() {
    focus "$main"
    xdotool mousemove "$(cell_x "$1")" "$(cell_y "$2")" mousedown 1
    sleep 0.2
    xdotool mousemove "$(cell_x "$3")" "$(cell_y "$4")"
    sleep 0.2
    xdotool mouseup 1
    pointer_away
}

ROW=(".........." ".........." "##########" ".........." ".........." \
    ".........." ".........." ".........." ".........." "..........")
HALF=(".........." ".........." "#####....." ".........." ".........." \
    ".........." ".........." ".........." ".........." "..........")

"$program" &
pid=$!
wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA"
main=$(window_named '^QIVRA$')

create_network 10 10
locate_grid
pointer_away
wait_for 30 grid_shows EMPTY || fail "the new grid is not all white"

drag 0 2 9 2
wait_for 30 grid_shows ROW || fail "the drag across row 2 did not paint every cell of it"
echo "a fast drag across row 2 painted all ten cells"

drag 9 2 5 2
wait_for 30 grid_shows HALF || fail "the drag back from a blue cell did not clear cells 5 to 9"
echo "a drag from a blue cell cleared the cells it passed"

menu_item "Extras" "Alle Neuronen inaktiv"
quiet "Alle Neuronen inaktiv"
wait_for 30 grid_shows EMPTY || fail "Alle Neuronen inaktiv left blue cells"
echo "Alle Neuronen inaktiv cleared the grid"

focus "$main"
xdotool key ctrl+z
wait_for 30 grid_shows HALF || fail "undo did not bring back the half row"
xdotool key ctrl+z
wait_for 30 grid_shows ROW || fail "undo of the second drag did not bring back the whole row"
xdotool key ctrl+z
wait_for 30 grid_shows EMPTY || fail "undo of the first drag did not take back all of it"
echo "each drag and the clearing were one step of the history"

menu_item "Matrizen" "Zeige Matrix"
text=$(state_text EMPTY; printf .)
expect_message "${text%.}" "Zeige Matrix after the undos"

focus "$main"
xdotool key F6
quiet "F6"
pointer_away
# On a network without weights or patterns, every update leaves its neuron at -1; the
# analysis names the step.
xdotool key ctrl+shift+a
wait_for 30 has_window '^Analyse$' || fail "Ctrl+Shift+A opened no analysis window"
focus "$(window_named '^Analyse$')"
xdotool key ctrl+c
sleep 0.3
xclip -o -selection clipboard | grep -Eq '^Letzter Schritt: Neuron [0-9]+ \([0-9], [0-9]\), unverändert$' ||
    fail "the analysis window does not name the step: $(xclip -o -selection clipboard)"
echo "F6 made a step, Ctrl+Shift+A showed its line in the analysis"

end_by_ende
echo "ended cleanly"
