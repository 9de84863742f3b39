#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Keeping the work, in a real X window and driven only as a user would: a 10 x 10 network made
# with the dialog, two letters painted and stored, learned, a third state painted, the network
# saved through "Netz speichern unter ..." and the program closed; then started again with the
# file on the command line, it shows the same grid and the same matrix texts. A damaged file on
# the command line shows its message, and the program starts without a network.
# Usage: keep-work.sh PROGRAM   (under xvfb-run, with a screen of 24-bit colour)
set -euo pipefail

program=$1
FAILURE_SHOT=${E2E_FAILURE_SHOT:-/tmp/ormasto-keep-work-failure.png}
. "$(dirname "$0")/../lib/x11-user.sh"

ErrorReport='Es ist ein Fehler aufgetreten: Haben Sie ein Netz initialisiert? Haben Sie *danach* Fundamentalmuster initialisiert?'

H=("##......##" "##......##" "##......##" "##......##" "##########" \
    "##########" "##......##" "##......##" "##......##" "##......##")
KREUZ=("#........#" ".#......#." "..#....#.." "...#..#..." "....##...." \
    "....##...." "...#..#..." "..#....#.." ".#......#." "#........#")
MIXED=("##......##" ".#......#." "..#....#.." "##......##" "####..####" \
    "##########" "##......##" "...#..#..." ".#......#." "##......##")

start_program() {
    "$program" "$@" &
    pid=$!
    wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA"
    main=$(window_named '^QIVRA$')
}

# The three matrix texts of the network shown, into files named after $1.
copy_texts() {
    menu_item "Matrizen" "Zeige Matrix"
    copy_message "$work/$1-state.txt" "Zeige Matrix"
    for k in 0 1; do
        menu_item "Matrizen" "Zeige Matrix von Fundamentalmuster ..."
        answer $k
        copy_message "$work/$1-pattern$k.txt" "Zeige Matrix von Fundamentalmuster $k"
    done
    menu_item "Matrizen" "Zeige Gewichtsmatrix w"
    copy_message "$work/$1-weights.txt" "Zeige Gewichtsmatrix w"
}

# --- The work: a network, two letters stored and learned, a third state ---
start_program
create_network 10 10
locate_grid
store_two H KREUZ
learn
paint KREUZ MIXED
wait_for 30 grid_shows MIXED || fail "the painted state is not on the grid"
copy_texts before
state_text H >"$work/H.txt"
state_text KREUZ >"$work/KREUZ.txt"
state_text MIXED >"$work/MIXED.txt"
cmp -s "$work/H.txt" "$work/before-pattern0.txt" || fail "pattern 0 is not the H"
cmp -s "$work/KREUZ.txt" "$work/before-pattern1.txt" || fail "pattern 1 is not the X"
cmp -s "$work/MIXED.txt" "$work/before-state.txt" || fail "the state is not the one painted"
grep -Eq ' -?0[.,]0[0-9]' "$work/before-weights.txt" || fail "the weights were not learned"
echo "H and X stored as patterns 0 and 1 and learned, a third state painted"

# --- Saved through the dialog, the ending added to the name typed ---
menu_item "Extras" "Netz speichern unter ..."
wait_for 60 has_window '^Netz speichern unter$' || fail "the save dialog did not open"
focus "$(window_named '^Netz speichern unter$')"
xdotool type --delay 20 "$work/buchstaben"
xdotool key Return
wait_for 60 no_window '^Netz speichern unter$' || fail "the save dialog did not close"
wait_for 30 test -s "$work/buchstaben.ormasto" || fail "no file buchstaben.ormasto"
quiet "saving"
head -n 1 "$work/buchstaben.ormasto" | grep -q '^Ormasto-Netz ' || fail "the file is no network file"
end_by_ende
echo "saved as buchstaben.ormasto, the program closed"

# --- Started again with the file: the same grid and texts ---
start_program "$work/buchstaben.ormasto"
locate_grid
pointer_away
wait_for 30 grid_shows MIXED || fail "the opened network's grid does not show the saved state"
copy_texts after
for text in state pattern0 pattern1 weights; do
    cmp -s "$work/before-$text.txt" "$work/after-$text.txt" || fail "the $text text differs after opening"
done
end_by_ende
echo "started with the file: the same grid, state, patterns and weights"

# --- A damaged file on the command line: its message, and no network ---
printf 'Ormasto-Netz 1\nkaputt\n' >"$work/kaputt.ormasto"
start_program "$work/kaputt.ormasto"
copy_message "$work/damaged.txt" "a damaged file at start"
grep -q '„kaputt.ormasto“' "$work/damaged.txt" || fail "the message does not name the file: $(cat "$work/damaged.txt")"
menu_item "Matrizen" "Zeige Matrix"
expect_message "$ErrorReport" "Zeige Matrix after a damaged file"
end_by_ende
echo "a damaged file: its message, and the program without a network"
