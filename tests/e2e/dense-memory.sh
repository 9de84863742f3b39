#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A dense associative memory in a real X window, driven only as a user would: a 5 x 4 network,
# the letters H and T stored by "Buchstaben als Muster ...", learnt by "Dichtes Gedächtnis
# (Polynom)" of degree 3 through the dialog "Lernregel" (a wrong degree first), the H recalled,
# distorted by two clicks and brought back by "Propagiere". The analysis window names the rule,
# and "Zeige Gewichtsmatrix w" says that there are no pairwise weights and gives the energy.
# Usage: dense-memory.sh PROGRAM   (under xvfb-run, with a screen of 24-bit colour)
set -euo pipefail

program=$1
FAILURE_SHOT=${E2E_FAILURE_SHOT:-/tmp/ormasto-e2e-dense-failure.png}
. "$(dirname "$0")/../lib/x11-user.sh"

Invalid='Es wurden keine gültigen Werte eingetragen!'
DenseMessage='Ein dichtes Gedächtnis hat keine paarweisen Gewichte. Seine Energie ist E = −Σ F(m), F(x) = x^3 / (3·N^2).'

# The values of a matrix text, one word each, row by row.
values() { tr -d '\r' <"$1" | tr -s ' \n' '\n\n' | sed '/^$/d'; }
# The text of "Zeige Matrix" into the file given.
state_into() {
    menu_item "Matrizen" "Zeige Matrix"
    copy_message "$1" "Zeige Matrix"
}

"$program" &
pid=$!
wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA"
main=$(window_named '^QIVRA$')
geometry "$main"
start_height=$HEIGHT

create_network 5 4
# The window shrinks to the grid of 5 x 4 cells of 50 pixels, the status bar right below it.
fitted() {
    geometry "$main"
    [ "$HEIGHT" -lt "$start_height" ]
}
wait_for 60 fitted || fail "the window was not fitted to the 5 x 4 grid"
locate_grid 5 4
pointer_away

menu_item "Extras" "Buchstaben als Muster ..."
answer HT
quiet "the letters H and T"
echo "5 x 4 network, the letters H and T stored as patterns 0 and 1"

# --- The dialog: the polynomial kind, a wrong degree first ---
menu_item "Extras" "Lerne Gewichte nach Regel ..."
wait_for 60 has_window '^Lernregel$' || fail "the dialog Lernregel did not open"
dialog=$(window_named '^Lernregel$')
focus "$dialog"
xdotool key Down Down Down # Hebb, Pseudoinverse, Storkey, Dichtes Gedächtnis (Polynom)
xdotool key Tab ctrl+a
xdotool type --delay 50 11
xdotool key Return
expect_message "$Invalid" "degree 11"
has_window '^Lernregel$' || fail "the dialog closed after a wrong degree"
echo "degree 11: the message, and the dialog stays open"
focus "$dialog"
xdotool key ctrl+a
xdotool type --delay 50 3
xdotool key Return
wait_for 60 no_window '^Lernregel$' || fail "the dialog did not close"
quiet "learning by the dense memory"
echo "learnt: Dichtes Gedächtnis (Polynom), n = 3"

# --- The H recalled, distorted at two cells where H and T agree, and propagated back ---
menu_item "Matrizen" "Zeige Matrix von Fundamentalmuster ..."
answer 0
copy_message "$work/h.txt" "pattern 0"
menu_item "Matrizen" "Zeige Matrix von Fundamentalmuster ..."
answer 1
copy_message "$work/t.txt" "pattern 1"
mapfile -t h < <(values "$work/h.txt")
mapfile -t t < <(values "$work/t.txt")
[ "${#h[@]}" = 20 ] && [ "${#t[@]}" = 20 ] || fail "the patterns are not 20 values: ${h[*]} / ${t[*]}"
[ "${h[*]}" != "${t[*]}" ] || fail "H and T make the same pattern"
flips=()
for ((i = 0; i < 20 && ${#flips[@]} < 2; ++i)); do
    [ "${h[i]}" = "${t[i]}" ] && flips+=("$i")
done
[ "${#flips[@]}" = 2 ] || fail "H and T agree at fewer than two cells"

menu_item "Daten" "Zeige Muster von Fundamentalmuster ..."
answer 0
focus "$main"
for i in "${flips[@]}"; do
    xdotool mousemove $((left + i % 5 * 50 + 25)) $((top + i / 5 * 50 + 25)) click 1
done
pointer_away
state_into "$work/distorted.txt"
mapfile -t distorted < <(values "$work/distorted.txt")
differ=0
for ((i = 0; i < 20; ++i)); do [ "${distorted[i]}" = "${h[i]}" ] || differ=$((differ + 1)); done
[ "$differ" = 2 ] || fail "the clicks changed $differ cells of the H, not 2"
echo "the H recalled and distorted by two clicks at cells ${flips[*]}"

# 200 updates a run; a distorted cell missed by all of them is caught by running again.
recalled=
for run in 1 2 3; do
    menu_item "Daten" "Propagiere"
    pointer_away
    state_into "$work/after.txt"
    if [ "$(values "$work/after.txt")" = "$(values "$work/h.txt")" ]; then
        recalled=yes
        break
    fi
done
[ -n "$recalled" ] || fail "three runs of Propagiere did not bring back the H: $(cat "$work/after.txt")"
echo "Propagiere: the H is back"

# --- The analysis names the rule; the weights' command gives the energy ---
menu_item "Extras" "Analyse anzeigen"
wait_for 30 has_window '^Analyse$' || fail "Analyse anzeigen opened no window"
names_rule() {
    focus "$(window_named '^Analyse$')"
    xdotool key ctrl+c
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null | grep -qx 'Regel: Dichtes Gedächtnis (Polynom), n = 3'
}
wait_for 30 names_rule || fail "the analysis window does not name the rule"
echo "the analysis window: Regel: Dichtes Gedächtnis (Polynom), n = 3"

menu_item "Matrizen" "Zeige Gewichtsmatrix w"
expect_message "$DenseMessage" "Zeige Gewichtsmatrix w"
echo "Zeige Gewichtsmatrix w: $DenseMessage"

end_by_ende
echo "ended cleanly"
