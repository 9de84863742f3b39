#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's screenshot from the real program: starts it under a virtual X server
# (no window manager), goes through the typical use as a user would, with the X helpers of the
# real-window tests, and photographs the window. The typical use: a 10 x 10 grid, two patterns
# ("H" and "T") painted by clicks and stored, the weights learnt, the "H" brought back and
# distorted by twelve clicks, then "Propagiere bis stabil". The script checks the distorted and
# the recalled grid before it writes the picture. Then "Analyse anzeigen" shows that recall in the
# analysis window, and the replay window "Ablauf" replays it, stopped in the middle of the run.
# "Kapazitätsexperiment ..." runs a sweep of a 20 x 20 grid (P = 1 to 100 in steps of 3, 30
# trials each, seed 1), then compares Hebb, the pseudo-inverse, Storkey and the dense memory of
# degree 3 on the same grid (P = 4 to 400 in steps of 8, 20 trials each, seed 1, the load axis
# logarithmic). On the same 10 x 10 grid the letters H, T, L and X then replace the patterns
# ("Buchstaben als Muster ..."), are learnt, and the mixture of the first three is set: the
# analysis window with the patterns' pictures, their similarity and the state's name. On a
# 20 x 20 network of 20 random patterns, learnt, "Einzugsbereich ..." measures pattern 0's basin
# (r = 0 to 200 in steps of 10, 50 trials each, seed 1). Each is photographed too: by default
# analysis.png, capacity.png, capacity-rules.png and basin.png beside OUTPUT.png, and
# replay.png and patterns.png always there. Last, in the German regional form,
# "Phasendiagramm ..." of a 20 x 20 grid (P = 1 to 80 in steps of 4, T = 0 to 1,5 in steps of
# 0,1, 20 trials each, step factor 10, seed 1) as phase.png beside CAPACITY.png.
# Beside OUTPUT.png too: walkthrough.png, the distorted "H", the replay in the middle of its run
# and the recalled "H" side by side; and classroom-1024.png, a screen of 1024 x 768 (a classroom
# projector's) with the main window and the analysis window of the letters H, T, L and X
# learnt, the H shown; and classroom-projector-1024.png, the same screen in "Große Darstellung"
# after the H was distorted and recalled, the analysis window scrolled to its chart.
# Every picture is made in the German regional form (decimal commas, typed and shown) and from
# fixed seeds: the added commands' generator from ORMASTO_SEED, the experiments' from their
# fields, the application's own from its fixed start. The PNG files carry no dates, so that the
# pictures of two runs are the same byte for byte.
# Usage: screenshot.sh PROGRAM OUTPUT.png [ANALYSIS.png CAPACITY.png CAPACITY-RULES.png BASIN.png]
set -euo pipefail

if [ "${1:-}" != --inside ] && [ "${1:-}" != --classroom ]; then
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
    export LC_ALL=de_DE.UTF-8 ORMASTO_SEED=2026
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside "$program" "$out" \
        "$analysis_out" "$capacity_out" "$rules_out" "$basin_out"
fi
# Photographs a window (or "root", the whole screen) into a PNG file without dates or comments.
# A focused field's text cursor blinks (half a second on, half off): the lightest of the frames
# of more than a second leaves it out, dark on light, whatever the moment.
photograph() {
    local began frames=()
    began=$(date +%s%N)
    while [ ${#frames[@]} -lt 3 ] || [ $(($(date +%s%N) - began)) -lt 1200000000 ]; do
        frames+=("$work/frame${#frames[@]}.png")
        import -window "$1" "${frames[-1]}"
        sleep 0.15
    done
    convert "${frames[@]}" -evaluate-sequence max -strip -define png:exclude-chunks=date,time \
        "$2"
    rm -f "${frames[@]}"
}
if [ "$1" = --classroom ]; then
    program=$2
    classroom_out=$3
    projector_out=$4
    FAILURE_SHOT=${SCREENSHOT_FAILURE_SHOT:-/tmp/ormasto-screenshot-failure.png}
    . "$(dirname "$0")/../tests/lib/x11-user.sh"
    "$program" >"$work/program.log" 2>&1 &
    pid=$!
    wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA on the small screen"
    main=$(window_named '^QIVRA$')
    create_network 10 10
    menu_item "Extras" "Buchstaben als Muster ..."
    answer HTLX
    quiet "the letters H, T, L and X"
    learn
    menu_item "Daten" "Zeige Muster von Fundamentalmuster ..."
    answer 0
    menu_item "Extras" "Analyse anzeigen"
    wait_for 30 has_window '^Analyse$' || fail "Analyse anzeigen opened no window"
    pointer_away
    sleep 1
    photograph root "$classroom_out"
    echo "wrote $classroom_out"
    # The same screen in "Große Darstellung": the H distorted and recalled, and the analysis
    # window scrolled down to its chart and the legend that names the letters.
    menu_item "Extras" "Große Darstellung"
    menu_item "Extras" "Zustand stören ..."
    answer 30
    menu_item "Extras" "Propagiere bis stabil"
    analysis=$(window_named '^Analyse$')
    geometry "$analysis"
    xdotool mousemove $((X + 100)) $((Y + 250))
    for _ in $(seq 40); do xdotool click 5; done
    pointer_away
    sleep 1
    photograph root "$projector_out"
    echo "wrote $projector_out"
    # Off again, as the next start of the program is to find it.
    menu_item "Extras" "Große Darstellung"
    end_by_ende
    exit 0
fi
program=$2
out=$3
analysis_out=$4
capacity_out=$5
rules_out=$6
basin_out=$7
phase_out=$(dirname "$capacity_out")/phase.png
patterns_out=$(dirname "$out")/patterns.png
replay_out=$(dirname "$out")/replay.png
walkthrough_out=$(dirname "$out")/walkthrough.png
classroom_out=$(dirname "$out")/classroom-1024.png
projector_out=$(dirname "$out")/classroom-projector-1024.png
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
photograph "$main" "$work/distorted.png"
# "Propagiere bis stabil": it draws from the application's generator as it stands at the start,
# where "Propagiere" would reseed it from the clock, so that the replay below is the same at
# every run.
menu_item "Extras" "Propagiere bis stabil"
pointer_away
wait_for 30 grid_shows PICTURE_H || fail "Propagiere bis stabil did not bring back the H"

photograph "$main" "$out"
echo "wrote $out"

menu_item "Extras" "Analyse anzeigen" # the recall just made
wait_for 30 has_window '^Analyse$' || fail "Analyse anzeigen opened no window"
focus "$(window_named '^Analyse$')"
xdotool key ctrl+c
recalled() { xclip -o -selection clipboard 2>/dev/null | grep -q '^stabil: ja$'; }
wait_for 30 recalled || fail "the analysis window does not show the recalled state as stable"
sleep 1
photograph "$(window_named '^Analyse$')" "$analysis_out"
echo "wrote $analysis_out"

menu_item "Extras" "Ablauf abspielen" # the same recall, flip by flip
wait_for 30 has_window '^Ablauf$' || fail "Ablauf abspielen opened no window"
replay=$(window_named '^Ablauf$')
xdotool windowmove "$replay" 720 0
replay_text() {
    focus "$replay"
    xdotool key ctrl+c
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null
}
flips=$(replay_text | sed -n 's/^Umschaltungen: [0-9]* von \([0-9]*\)$/\1/p')
[ -n "$flips" ] && [ "$flips" -ge 2 ] || fail "the replay holds no run to stop in: $(replay_text)"
focus "$replay"
xdotool key Home
for ((k = 0; k < flips / 2; ++k)); do
    xdotool key Right
done
in_the_middle() { replay_text | grep -q "^Umschaltungen: $((flips / 2)) von $flips\$"; }
wait_for 30 in_the_middle || fail "the replay did not stop in the middle: $(replay_text)"
sleep 1
photograph "$replay" "$replay_out"
echo "wrote $replay_out"
convert "$work/distorted.png" "$replay_out" "$out" -bordercolor white -border 8x0 \
    -background white -gravity north +append -strip -define png:exclude-chunks=date,time \
    "$walkthrough_out"
echo "wrote $walkthrough_out"
python3 "$(dirname "$0")/../tests/lib/wm-close.py" "$replay" # out of the later pictures
wait_for 30 no_window '^Ablauf$' || fail "the replay window did not close"

menu_item "Extras" "Kapazitätsexperiment ..."
wait_for 60 has_window '^Kapazitätsexperiment$' || fail "the capacity dialog did not open"
dialog=$(window_named '^Kapazitätsexperiment$')
focus "$dialog"
# The fields in their order: columns, rows, the patterns (kept "zufällig"), P from, to, step,
# share, trials, step factor, seed; the temperature and the update mode keep their 0 and
# "asynchron".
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
photograph "$dialog" "$capacity_out"
echo "wrote $capacity_out"
focus "$dialog"
xdotool key Escape
wait_for 30 no_window '^Kapazitätsexperiment$' || fail "the capacity dialog did not close"

# How many pixels of the picture have exactly this colour (#rrggbb).
colour_count() {
    convert "$1" -format %c histogram:info:- |
        awk -v colour="$2" 'index(tolower($0), tolower(colour)) { n = $1 + 0 } END { print n + 0 }'
}

menu_item "Extras" "Kapazitätsexperiment ..."
wait_for 60 has_window '^Kapazitätsexperiment$' || fail "the capacity dialog did not open again"
dialog=$(window_named '^Kapazitätsexperiment$')
xdotool windowsize "$dialog" 860 820 # room in the legend for every rule's name
focus "$dialog"
fill_capacity 20 20 - 4 400 8 10 20 10 1
# Past the temperature and the update mode to "Hebb", checked already: "Pseudoinverse",
# "Storkey", "Dichtes Gedächtnis (Polynom)" with its "Grad n:" of 3, past "Dichtes Gedächtnis
# (exponentiell)" to the logarithmic axis.
xdotool key Tab Tab Tab space Tab space Tab space Tab Tab Tab space
xdotool key Return # "Starten"
sleep 1
wait_for 300 no_window '^Ormasto$' || fail "the comparison of the rules did not end"
sleep 1
photograph "$dialog" "$rules_out"
# A rule's legend entry and marks alone take a few hundred pixels of its colour, its curves more.
for colour in '#1f77b4' '#ff7f0e' '#2ca02c' '#9467bd'; do
    [ "$(colour_count "$rules_out" "$colour")" -gt 400 ] ||
        fail "the comparison shows no curves in $colour"
done
echo "wrote $rules_out"
focus "$dialog"
xdotool key Escape
wait_for 30 no_window '^Kapazitätsexperiment$' || fail "the capacity dialog did not close"

menu_item "Extras" "Buchstaben als Muster ..."
answer HTLX
quiet "the letters H, T, L and X"
learn
menu_item "Extras" "Setze Mischzustand ..."
answer "0 1 2"
analysis=$(window_named '^Analyse$')
xdotool windowmove "$analysis" 700 0
xdotool windowsize "$analysis" 560 980
focus "$analysis"
xdotool key ctrl+c
compared() {
    xclip -o -selection clipboard 2>/dev/null | grep -q '^Ähnlichkeit der Muster: Muster [0-3] und'
}
wait_for 30 compared || fail "the analysis window does not compare the four letters"
sleep 1
photograph "$analysis" "$patterns_out"
echo "wrote $patterns_out"

create_network 20 20
menu_item "Extras" "Zufallsmuster ..."
answer 20
quiet "random patterns"
learn
menu_item "Extras" "Einzugsbereich ..."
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
photograph "$dialog" "$basin_out"
# The return share's curve in its colour, and the radius' mark, dotted and thin, in its own.
[ "$(colour_count "$basin_out" '#1f77b4')" -gt 200 ] || fail "the basin plot shows no curve"
# The mark is a thin dotted line between pixels, drawn smoothed: its colour within a fifth.
[ "$(convert "$basin_out" -fuzz 20% -fill '#2ca02c' -opaque '#2ca02c' png:- |
     colour_count - '#2ca02c')" -gt 50 ] || fail "the basin plot marks no radius"
echo "wrote $basin_out"
focus "$dialog"
xdotool key Escape
wait_for 30 no_window '^Einzugsbereich$' || fail "the basin dialog did not close"
end_by_ende

# The phase diagram, decimal commas typed and shown, from a program started anew for it.
"$program" >>"$work/program.log" 2>&1 &
pid=$!
wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA for the phase diagram"
main=$(window_named '^QIVRA$')
menu_item "Extras" "Phasendiagramm ..."
wait_for 60 has_window '^Phasendiagramm$' || fail "the phase diagram did not open"
dialog=$(window_named '^Phasendiagramm$')
xdotool windowsize "$dialog" 900 940
focus "$dialog"
# The fields in their order: columns, rows, P from, to, step, T from, to, step, share, trials,
# step factor, seed.
for value in 20 20 1 80 4 0 1,5 0,1 10 20 10 1; do
    xdotool key ctrl+a
    xdotool type --delay 30 "$value"
    xdotool key Tab
done
xdotool key Return # "Starten", the default button
sleep 1
wait_for 600 no_window '^Ormasto$' || fail "the phase diagram did not end"
sleep 1
photograph "$dialog" "$phase_out"
echo "wrote $phase_out"
focus "$dialog"
xdotool key Escape
wait_for 30 no_window '^Phasendiagramm$' || fail "the phase diagram did not close"
end_by_ende

# The main window and the analysis window on a screen of a classroom projector's size.
xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --classroom "$program" "$classroom_out" \
    "$projector_out"
