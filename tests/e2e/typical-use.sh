#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The typical use of the program in a real X window, driven only as a user would (xdotool keys
# and clicks) and read back only from screenshots and from message texts copied with Ctrl+C:
# the first errors a user meets, a 10 x 10 network made with the dialog, two letters painted and
# stored, learned, the first recalled, distorted by three clicks and propagated back.
# Usage: typical-use.sh PROGRAM   (under xvfb-run, with a screen of 24-bit colour)
set -euo pipefail

program=$1
FAILURE_SHOT=${E2E_FAILURE_SHOT:-/tmp/ormasto-e2e-failure.png}
. "$(dirname "$0")/../lib/x11-user.sh"

ErrorReport='Es ist ein Fehler aufgetreten: Haben Sie ein Netz initialisiert? Haben Sie *danach* Fundamentalmuster initialisiert?'
Invalid='Es wurden keine gültigen Werte eingetragen!'

"$program" &
pid=$!
wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA"
main=$(window_named '^QIVRA$')

# --- The errors a user meets first ---
menu_item "Matrizen" "Zeige Matrix" # with no network yet
expect_message "$ErrorReport" "Zeige Matrix before any network"
echo "Zeige Matrix before any network: the error report"

geometry "$main"
shoot
keep start_window "${WIDTH}x${HEIGHT}+$X+$Y"
menu_item "Init" "Initialisere Fundamentalmuster ..."
answer --cancel
quiet "cancelled pattern prompt"
menu_item "Init" "Setze Schwellwert für alle Neuronen ..."
answer --cancel
quiet "cancelled threshold prompt"
shoot
same_as start_window "${WIDTH}x${HEIGHT}+$X+$Y" || fail "a cancelled prompt changed the window"
echo "cancelled prompts: no message, the window as before"

# --- A 10 x 10 network with the dialog, the first try with a wrong x ---
menu_item "Init" "Erstelle Hopfield Netz ..."
wait_for 60 has_window '^Erstelle Hopfield Netz$' || fail "the create-network dialog did not open"
dialog=$(window_named '^Erstelle Hopfield Netz$')
focus "$dialog"
xdotool type --delay 50 zehn
xdotool key Tab
xdotool type --delay 50 10
xdotool key Return
expect_message "$Invalid" "a wrong x in the create dialog"
has_window '^Erstelle Hopfield Netz$' || fail "the dialog closed after a wrong field"
echo "a wrong x: the message, and the dialog stays open"
focus "$dialog"
geometry "$dialog"
xdotool mousemove $((X + 52)) $((Y + 50)) click 1 # into xEdit
xdotool key ctrl+a
xdotool type --delay 50 10
xdotool key Return
wait_for 60 no_window '^Erstelle Hopfield Netz$' || fail "the dialog did not close"
locate_grid
pointer_away
wait_for 30 grid_shows EMPTY || fail "the new grid is not all white"
echo "10 x 10 network made, all cells white"

# --- Two patterns, the letters T and L stored as 0 and 1 ---
store_two T L
echo "T stored as pattern 0, L as pattern 1"

# A cancelled step-factor prompt keeps the status bar as it is.
shoot
geometry "$main"
status_bar="${WIDTH}x$status_height+$left+$((top + 500))"
keep status_bar "$status_bar"
menu_item "Daten" "Setze Propagierungsschrittzahl ..."
answer --cancel
quiet "cancelled step factor"
shoot
same_as status_bar "$status_bar" || fail "a cancelled step factor changed the status bar"

learn

# --- Recall T, distort it by three clicks, propagate ---
recall_and_distort T DISTORTED
echo "T recalled and distorted at (9, 0), (5, 5) and (9, 9)"
propagate_back T
echo "Propagiere: every cell shows the T again (run $run)"

menu_item "Matrizen" "Zeige Matrix"
text=$(state_text T; printf .) # the dot keeps the last line end from $(...)
expect_message "${text%.}" "Zeige Matrix after the recall"
echo "Zeige Matrix shows the T"

end_by_ende
echo "ended cleanly"
