#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The replay window in a real X window, driven only as a user would: a 10 x 10 network with the
# letters T and L learnt, the T recalled and distorted by three clicks and brought back by
# "Propagiere bis stabil"; then "Ablauf abspielen". Read back from screenshots of its grid and
# from its text copied with Ctrl+C: at "Anfang" it shows the distorted T the run started from, at
# "Ende" the main grid after the run, and in the middle, reached by stepping and by scrubbing back
# from the end alike, the state after that many flips: the distorted cells put right so far and
# no other cell changed. Space plays it to the end. The main grid stays as the run left it.
# Usage: replay.sh PROGRAM   (under xvfb-run, with a screen of 24-bit colour)
set -euo pipefail

program=$1
FAILURE_SHOT=${E2E_FAILURE_SHOT:-/tmp/ormasto-e2e-replay-failure.png}
. "$(dirname "$0")/../lib/x11-user.sh"

# The replay window's text as Ctrl+C copies it.
replay_text() {
    focus "$replay"
    xdotool key ctrl+c
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null
}
# The flips recorded, from the line "Umschaltungen: k von n".
recorded_flips() { replay_text | sed -n 's/^Umschaltungen: [0-9]* von \([0-9]*\)$/\1/p'; }
position() { replay_text | sed -n 's/^Umschaltungen: \([0-9]*\) von [0-9]*$/\1/p'; }
at_position() { [ "$(position)" = "$1" ]; }
# The 100 cells of a 10 x 10 grid of 50-pixel cells at (left, top) in the last shot, row by row,
# "#" for blue and "." for white; "?" for any other colour.
cells_at() {
    local x0=$1 y0=$2 format="" x y
    for ((y = 0; y < 10; ++y)); do
        for ((x = 0; x < 10; ++x)); do
            local px=$((x0 + x * 50 + 25)) py=$((y0 + y * 50 + 25))
            format+="%[fx:int(255*p{$px,$py}.r)],%[fx:int(255*p{$px,$py}.g)],%[fx:int(255*p{$px,$py}.b)] "
        done
    done
    local colour cells=""
    for colour in $(convert "$work/shot.png" -format "$format" info:); do
        case $colour in
        0,0,255) cells+="#" ;;
        255,255,255) cells+="." ;;
        *) cells+="?" ;;
        esac
    done
    echo "$cells"
}
letter_cells() {
    local -n rows=$1
    printf '%s' "${rows[@]}"
}
# The cells where two grids differ, one index a line.
differing() {
    local a=$1 b=$2 i
    for ((i = 0; i < 100; ++i)); do
        [ "${a:i:1}" = "${b:i:1}" ] || echo "$i"
    done
}
replay_cells() {
    shoot
    cells_at "$rx" "$ry"
}
# Presses a key in the replay window and waits until it shows the position given.
press() {
    focus "$replay"
    xdotool key "$1"
    wait_for 30 at_position "$2" || fail "$1 did not move to $2 but to $(position)"
}

"$program" &
pid=$!
wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA"
main=$(window_named '^QIVRA$')

create_network 10 10
locate_grid
pointer_away
learn_and_distort T L DISTORTED
start=$(letter_cells DISTORTED)
echo "T and L learnt, the T recalled and distorted by three clicks"

menu_item "Extras" "Propagiere bis stabil"
pointer_away
wait_for 60 grid_shows T || fail "Propagiere bis stabil did not bring back the T"
shoot
end=$(cells_at "$left" "$top")
echo "Propagiere bis stabil: the T is back"

menu_item "Extras" "Ablauf abspielen"
wait_for 30 has_window '^Ablauf$' || fail "Ablauf abspielen opened no window"
replay=$(window_named '^Ablauf$')
# Right of the main grid, so that both grids are in every shot.
xdotool windowmove "$replay" 720 0
moved() {
    geometry "$replay"
    [ "$X" = 720 ] && [ "$Y" = 0 ]
}
wait_for 30 moved || fail "the replay window did not move beside the main grid: $X, $Y"
rx=$X
ry=$Y
wait_for 30 at_position 0 || fail "the replay does not start at position 0: $(replay_text)"
flips=$(recorded_flips)
changed=$(differing "$start" "$end" | wc -l)
[ "$flips" = "$changed" ] ||
    fail "the run flipped $flips times, but $changed cells differ between its start and end"
[ "$flips" -ge 2 ] || fail "a run of $flips flips has no middle"
echo "Ablauf: a recording of $flips flips"

[ "$(replay_cells)" = "$start" ] || fail "the replay's start is not the distorted T: $(replay_cells)"
echo "position 0: the distorted T"

press End "$flips"
[ "$(replay_cells)" = "$end" ] || fail "the replay's end is not the main grid: $(replay_cells)"
echo "End: the main grid after the run"

middle=$((flips / 2))
press Home 0
for ((k = 1; k <= middle; ++k)); do
    press Right "$k"
done
stepped=$(replay_cells)
# After k flips that each put one distorted cell right, k of them are right and the rest not.
[ "$(differing "$start" "$stepped" | wc -l)" = "$middle" ] ||
    fail "after $middle flips, not $middle cells changed: $stepped"
[ "$(differing "$stepped" "$end" | wc -l)" = $((flips - middle)) ] ||
    fail "after $middle flips, not $((flips - middle)) cells still to change: $stepped"
[ -z "$(comm -23 <(differing "$start" "$stepped" | sort) <(differing "$start" "$end" | sort))" ] ||
    fail "after $middle flips a cell changed that the run did not change: $stepped"
echo "stepped to the middle ($middle): the state after $middle flips"

press End "$flips"
for ((k = flips - 1; k >= middle; --k)); do
    press Left "$k"
done
[ "$(replay_cells)" = "$stepped" ] || fail "scrubbed back to $middle, the grid differs: $(replay_cells)"
echo "scrubbed back from the end to the middle: the same grid"

press Home 0
focus "$replay"
xdotool key space
wait_for 60 at_position "$flips" || fail "playing did not reach the end: $(replay_text)"
[ "$(replay_cells)" = "$end" ] || fail "played to the end, the grid is not the main grid"
echo "space played the run to its end"

wait_for 30 grid_shows T || fail "the main grid changed during the replay"
echo "the main grid still shows the end of the run"

end_by_ende
echo "ended cleanly"
