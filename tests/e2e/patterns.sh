#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The patterns in the analysis window, in a real X window, driven only as a user would: a
# 10 x 10 network, the letters H, T, L and X by "Buchstaben als Muster ..." learnt, and the
# mixture of the first three set. The window names the state, tells the most similar pair, and
# shows each letter as a picture on its row; a double click on the T's row, found by its
# picture, puts the T into the state and the grid, as "Zeige Muster von Fundamentalmuster ..."
# does.
# Usage: patterns.sh PROGRAM   (under xvfb-run, with a screen of 24-bit colour)
set -euo pipefail

program=$1
FAILURE_SHOT=${E2E_FAILURE_SHOT:-/tmp/ormasto-e2e-patterns-failure.png}
. "$(dirname "$0")/../lib/x11-user.sh"

"$program" &
pid=$!
wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA"
main=$(window_named '^QIVRA$')

create_network 10 10
locate_grid
menu_item "Extras" "Buchstaben als Muster ..."
answer HTLX
quiet "the letters H, T, L and X"
learn
menu_item "Extras" "Setze Mischzustand ..."
answer "0 1 2"
wait_for 30 has_window '^Analyse$' || fail "Setze Mischzustand opened no analysis window"
analysis=$(window_named '^Analyse$')
xdotool windowmove "$analysis" 740 0 # clear of the main window
xdotool windowsize "$analysis" 560 980
expect_line '^Zustand: (Scheinzustand \(kein gespeichertes Muster\)|nicht stabil), am nächsten an Muster [0-3]$' \
    "the mixture of H, T and L"
expect_line '^Ähnlichkeit der Muster: Muster [0-3] und [0-3] (stimmen zu|sind zu) [0-9]+ % (überein|gegensätzlich); ' \
    "the four letters compared"
echo "the mixture named, the most similar letters told"

# The pictures are the only blue near the window's left edge above the similarity map: the
# second run of rows with blue there is the T's picture.
sleep 1
import -window "$analysis" "$work/analysis.png"
rows=$(convert "$work/analysis.png" -crop 40x700+10+0 +repage txt:- |
    awk -F'[,: ]+' '/#0000FF/ { print $2 }' | sort -n | uniq |
    awk 'NR == 1 || $1 > last + 3 { runs++; start[runs] = $1 } { last = $1; end[runs] = $1 }
         END { for (r = 1; r <= runs; ++r) print start[r], end[r] }')
[ "$(printf '%s\n' "$rows" | wc -l)" -ge 4 ] || fail "no four pictures of patterns: $rows"
read -r from to < <(printf '%s\n' "$rows" | sed -n 2p)
geometry "$analysis"
xdotool mousemove $((X + 200)) $((Y + (from + to) / 2)) click --repeat 2 --delay 100 1
expect_line '^Zustand: gespeichertes Muster 1$' "a double click on the T's row"
expect_line '^Muster 1: m/N 1, Abstand 0, Abstand zur Inversen 100, am nächsten: ja$' \
    "a double click on the T's row"
pointer_away
shoot
keep clicked "500x500+$left+$top"
# The grid as the menu command leaves it, from another pattern first.
menu_item "Daten" "Zeige Muster von Fundamentalmuster ..."
answer 3
expect_line '^Zustand: gespeichertes Muster 3$' "Zeige Muster 3"
menu_item "Daten" "Zeige Muster von Fundamentalmuster ..."
answer 1
expect_line '^Zustand: gespeichertes Muster 1$' "Zeige Muster 1"
pointer_away
shoot
same_as clicked "500x500+$left+$top" || fail "the double click left the grid otherwise than the menu"
echo "a double click on the T's row: the state is the T, the grid as the menu command paints it"

end_by_ende
