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

# Two letters on the 10 x 10 grid, row by row: "#" active (blue), "." inactive (white).
T=(
    "##########"
    "##########"
    "....##...."
    "....##...."
    "....##...."
    "....##...."
    "....##...."
    "....##...."
    "....##...."
    "....##....")
L=(
    "##........"
    "##........"
    "##........"
    "##........"
    "##........"
    "##........"
    "##........"
    "##........"
    "##########"
    "##########")

"$program" &
pid=$!
wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA"
main=$(window_named '^QIVRA$')

# --- The errors a user meets first ---
choose 3 Return # "Matrizen", "Zeige Matrix" with no network yet
expect_message "$ErrorReport" "Zeige Matrix before any network"
echo "Zeige Matrix before any network: the error report"

geometry "$main"
shoot
keep start_window "${WIDTH}x${HEIGHT}+$X+$Y"
choose 1 Down Return # "Init", "Initialisere Fundamentalmuster ..."
answer --cancel
quiet "cancelled pattern prompt"
choose 1 Down Down Return # "Init", "Setze Schwellwert für alle Neuronen ..."
answer --cancel
quiet "cancelled threshold prompt"
shoot
same_as start_window "${WIDTH}x${HEIGHT}+$X+$Y" || fail "a cancelled prompt changed the window"
echo "cancelled prompts: no message, the window as before"

# --- A 10 x 10 network with the dialog, the first try with a wrong x ---
choose 1 Return # "Init", "Erstelle Hopfield Netz ..."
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
choose 1 Down Return # "Init", "Initialisere Fundamentalmuster ..."
answer 2
quiet "two patterns"
paint EMPTY T
wait_for 30 grid_shows T || fail "the painted T is not on the grid"
choose 2 Return # "Daten", "Setze als Fundamentalmuster ..."
answer 0
quiet "store pattern 0"
paint T L
wait_for 30 grid_shows L || fail "the painted L is not on the grid"
choose 2 Return
answer 1
quiet "store pattern 1"
echo "T stored as pattern 0, L as pattern 1"

# A cancelled step-factor prompt keeps the status bar as it is.
shoot
keep status_bar "600x17+$left+$((top + 500))"
choose 2 Down Down Down Down Return # "Daten", "Setze Propagierungsschrittzahl ..."
answer --cancel
quiet "cancelled step factor"
shoot
same_as status_bar "600x17+$left+$((top + 500))" || fail "a cancelled step factor changed the status bar"

choose 2 Down Down Return # "Daten", "Lerne Gewichte aus Fundamentalmustern"
quiet "learning"

# --- Recall T, distort it by three clicks, propagate ---
choose 2 Down Return # "Daten", "Zeige Muster von Fundamentalmuster ..."
answer 0
wait_for 30 grid_shows T || fail "pattern 0 recalled is not the T"
DISTORTED=("#########." "##########" "....##...." "....##...." "....##...." \
    "....#....." "....##...." "....##...." "....##...." "....##...#")
paint T DISTORTED
wait_for 30 grid_shows DISTORTED || fail "the three clicks did not distort the T"
echo "T recalled and distorted at (9, 0), (5, 5) and (9, 9)"
# A run updates 10 x 100 neurons drawn at random; a distorted cell missed by all of them (odds
# of about 1 in 7000) is caught by running again, as a user would.
for run in 1 2 3; do
    choose 2 Down Down Down Return # "Daten", "Propagiere"
    pointer_away
    wait_for 30 grid_shows T && break
    [ $run -lt 3 ] || fail "three runs of Propagiere did not bring back the T"
done
echo "Propagiere: every cell shows the T again (run $run)"

choose 3 Return # "Matrizen", "Zeige Matrix"
text=$(state_text T; printf .) # the dot keeps the last line end from $(...)
expect_message "${text%.}" "Zeige Matrix after the recall"
echo "Zeige Matrix shows the T"

end_by_ende
echo "ended cleanly"
