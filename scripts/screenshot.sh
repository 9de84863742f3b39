#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's screenshot from the real program: starts it under a virtual X server
# (no window manager), goes through the typical use as a user would, with the X helpers of the
# real-window tests, and photographs the window. The typical use: a 10 x 10 grid, two patterns
# ("H" and "T") painted by clicks and stored, the weights learnt, the "H" brought back and
# distorted by twelve clicks, then "Propagiere". The script checks the distorted and the
# recalled grid before it writes the picture. Then "Analyse anzeigen" shows that recall in the
# analysis window, and "Kapazitätsexperiment ..." runs a sweep of a 20 x 20 grid (P = 1 to 100
# in steps of 3, 30 trials each, seed 1), then compares Hebb, the pseudo-inverse, Storkey and the
# dense memory of degree 3 on the same grid (P = 4 to 400 in steps of 8, 20 trials each,
# seed 1, the load axis logarithmic), and on a 20 x 20 network of 20 random patterns, learnt,
# "Einzugsbereich ..." measures pattern 0's basin (r = 0 to 200 in steps of 10, 50 trials each,
# seed 1), each photographed too: by default analysis.png, capacity.png, capacity-rules.png and
# basin.png beside OUTPUT.png.
# Usage: screenshot.sh PROGRAM OUTPUT.png [ANALYSIS.png CAPACITY.png CAPACITY-RULES.png BASIN.png]
set -euo pipefail

if [ "${1:-}" != --inside ]; then
    [ $# -eq 2 ] || [ $# -eq 6 ] ||
        { echo "usage: $0 PROGRAM OUTPUT.png [ANALYSIS.png CAPACITY.png CAPACITY-RULES.png" \
               "BASIN.png]" >&2
          exit 2; }
    program=$(realpath "$1")
    out=$(realpath -m "$2")
    analysis_out=$(realpath -m "${3:-$(dirname "$out")/analysis.png}")
    capacity_out=$(realpath -m "${4:-$(dirname "$out")/capacity.png}")
    rules_out=$(realpath -m "${5:-$(dirname "$out")/capacity-rules.png}")
    basin_out=$(realpath -m "${6:-$(dirname "$out")/basin.png}")
    mkdir -p "$(dirname "$out")" "$(dirname "$analysis_out")" "$(dirname "$capacity_out")" \
        "$(dirname "$rules_out")" "$(dirname "$basin_out")"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside "$program" "$out" \
        "$analysis_out" "$capacity_out" "$rules_out" "$basin_out"
fi
program=$2
out=$3
analysis_out=$4
capacity_out=$5
rules_out=$6
basin_out=$7
FAILURE_SHOT=${SCREENSHOT_FAILURE_SHOT:-/tmp/ormasto-screenshot-failure.png}
. "$(dirname "$0")/../tests/lib/x11-user.sh"

# The picture's own letters, row by row: "#" is an active (blue) cell.
PICTURE_H=(
    ".........."
    ".##....##."
    ".##....##."
    ".##....##."
    ".########."
    ".########."
    ".##....##."
    ".##....##."
    ".##....##."
    "..........")
PICTURE_T=(
    ".........."
    ".########."
    ".########."
    "....##...."
    "....##...."
    "....##...."
    "....##...."
    "....##...."
    "....##...."
    "..........")
# Cells flipped in the recalled "H" to distort it: x and y of each.
NOISE=(1 2 2 7 8 3 7 5 4 4 5 5 3 8 6 1 0 0 9 6 4 9 2 4)

# The "H" with the cells of NOISE flipped.
PICTURE_DISTORTED=("${PICTURE_H[@]}")
for ((i = 0; i < ${#NOISE[@]}; i += 2)); do
    x=${NOISE[i]} y=${NOISE[i + 1]}
    row=${PICTURE_DISTORTED[y]}
    [ "${row:x:1}" = "#" ] && cell=. || cell="#"
    PICTURE_DISTORTED[y]=${row:0:x}$cell${row:x+1}
done

"$program" >"$work/program.log" 2>&1 &
pid=$!
wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA"
main=$(window_named '^QIVRA$')

create_network 10 10
locate_grid
pointer_away
learn_and_distort PICTURE_H PICTURE_T PICTURE_DISTORTED
propagate_back PICTURE_H

import -window "$main" -strip "$out"
echo "wrote $out"

menu "Analyse anzeigen" # the recall just made
wait_for 30 has_window '^Analyse$' || fail "Analyse anzeigen opened no window"
focus "$(window_named '^Analyse$')"
xdotool key ctrl+c
recalled() { xclip -o -selection clipboard 2>/dev/null | grep -q '^stabil: ja$'; }
wait_for 30 recalled || fail "the analysis window does not show the recalled state as stable"
sleep 1
import -window "$(window_named '^Analyse$')" -strip "$analysis_out"
echo "wrote $analysis_out"

menu "Kapazitätsexperiment ..."
wait_for 60 has_window '^Kapazitätsexperiment$' || fail "the capacity dialog did not open"
dialog=$(window_named '^Kapazitätsexperiment$')
focus "$dialog"
# The fields in their order: columns, rows, the patterns (kept "zufällig"), P from, to, step,
# share, trials, step factor, seed.
fill_capacity() {
    local value
    for value in "$@"; do
        if [ "$value" = - ]; then
            xdotool key Tab
            continue
        fi
        xdotool key ctrl+a
        xdotool type --delay 30 "$value"
        xdotool key Tab
    done
}
fill_capacity 20 20 - 1 100 3 10 30 10 1
xdotool key Return # "Starten", the default button
sleep 1
wait_for 120 no_window '^Ormasto$' || fail "the capacity experiment did not end"
sleep 1
import -window "$dialog" -strip "$capacity_out"
echo "wrote $capacity_out"
focus "$dialog"
xdotool key Escape
wait_for 30 no_window '^Kapazitätsexperiment$' || fail "the capacity dialog did not close"

# How many pixels of the picture have exactly this colour (#rrggbb).
colour_count() {
    convert "$1" -format %c histogram:info:- |
        awk -v colour="$2" 'index(tolower($0), tolower(colour)) { n = $1 + 0 } END { print n + 0 }'
}

menu "Kapazitätsexperiment ..."
wait_for 60 has_window '^Kapazitätsexperiment$' || fail "the capacity dialog did not open again"
dialog=$(window_named '^Kapazitätsexperiment$')
xdotool windowsize "$dialog" 860 820 # room in the legend for every rule's name
focus "$dialog"
fill_capacity 20 20 - 4 400 8 10 20 10 1
# From "Hebb", checked already: "Pseudoinverse", "Storkey", "Dichtes Gedächtnis (Polynom)" with
# its "Grad n:" of 3, past "Dichtes Gedächtnis (exponentiell)" to the logarithmic axis.
xdotool key Tab space Tab space Tab space Tab Tab Tab space
xdotool key Return # "Starten"
sleep 1
wait_for 300 no_window '^Ormasto$' || fail "the comparison of the rules did not end"
sleep 1
import -window "$dialog" -strip "$rules_out"
# A rule's legend entry and marks alone take a few hundred pixels of its colour, its curves more.
for colour in '#1f77b4' '#ff7f0e' '#2ca02c' '#9467bd'; do
    [ "$(colour_count "$rules_out" "$colour")" -gt 400 ] ||
        fail "the comparison shows no curves in $colour"
done
echo "wrote $rules_out"
focus "$dialog"
xdotool key Escape
wait_for 30 no_window '^Kapazitätsexperiment$' || fail "the capacity dialog did not close"

create_network 20 20
menu "Zufallsmuster ..."
answer 20
quiet "random patterns"
learn
menu "Einzugsbereich ..."
wait_for 60 has_window '^Einzugsbereich$' || fail "the basin dialog did not open"
dialog=$(window_named '^Einzugsbereich$')
xdotool windowsize "$dialog" 760 700
focus "$dialog"
# The fields in their order: pattern k, r from, to, step, trials, step factor, seed.
for value in 0 0 200 10 50 10 1; do
    xdotool key ctrl+a
    xdotool type --delay 30 "$value"
    xdotool key Tab
done
xdotool key Return # "Starten"
sleep 1
wait_for 120 no_window '^Ormasto$' || fail "the basin experiment did not end"
sleep 1
import -window "$dialog" -strip "$basin_out"
# The return share's curve in its colour, and the radius' mark, dotted and thin, in its own.
[ "$(colour_count "$basin_out" '#1f77b4')" -gt 200 ] || fail "the basin plot shows no curve"
[ "$(colour_count "$basin_out" '#2ca02c')" -gt 10 ] || fail "the basin plot marks no radius"
echo "wrote $basin_out"
focus "$dialog"
xdotool key Escape
wait_for 30 no_window '^Einzugsbereich$' || fail "the basin dialog did not close"
end_by_ende
