#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The lecture's demonstration in a real X window, as a user would give it, counting the clicks
# and dialogs it takes: a 10 x 10 grid, the letters H, T, L and X by "Buchstaben als Muster ...",
# learnt, the X shown, distorted by "Zustand stören ..." and recalled by "Propagiere bis stabil",
# the recall read in the analysis window, then a capacity experiment on the same grid.
# A menu item chosen counts two clicks (the menu, the item), a dialog or input box one click for
# its button besides the dialog itself; typing in a field counts none. Prints
# "Klicks: N, Dialoge: M" and fails if either is more than the README says it takes.
# Usage: lecture.sh PROGRAM   (under xvfb-run, with a screen of 24-bit colour)
set -euo pipefail

program=$1
FAILURE_SHOT=${E2E_FAILURE_SHOT:-/tmp/ormasto-e2e-lecture-failure.png}
. "$(dirname "$0")/../lib/x11-user.sh"

# The README's figures of the demonstration, the one place they are written.
limits=$(tr '\n' ' ' <"$(dirname "$0")/../../README.md" |
    sed -n 's/.*counts what it takes: \([0-9]*\) clicks and \([0-9]*\) dialogs.*/\1 \2/p')
read -r most_clicks most_dialogs <<<"$limits" || true
[ -n "${most_dialogs:-}" ] || fail "README.md does not say what the lecture takes"

clicks=0
dialogs=0
# The helpers wrapped with their counts: each keeps its work under the name "uncounted_...".
count() {
    local name=$1 more_clicks=$2 more_dialogs=$3
    eval "uncounted_$(declare -f "$name")"
    eval "$name() { clicks=\$((clicks + $more_clicks)); dialogs=\$((dialogs + $more_dialogs));
                    uncounted_$name \"\$@\"; }"
}
count menu_item 2 0
count answer 1 1
count click_cell 1 0
# Its menu item is counted by menu_item.
count create_network 1 1

# "Zustand stören ..." draws from a fixed seed, so that the demonstration repeats exactly.
ORMASTO_SEED=22 "$program" &
pid=$!
wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA"
main=$(window_named '^QIVRA$')

create_network 10 10
locate_grid
menu_item "Extras" "Buchstaben als Muster ..."
answer HTLX
quiet "the letters H, T, L and X"
learn
menu_item "Daten" "Zeige Muster von Fundamentalmuster ..."
answer 3
menu_item "Extras" "Zustand stören ..."
answer 10
quiet "the distortion"
menu_item "Extras" "Propagiere bis stabil"
quiet "the recall"
menu_item "Extras" "Analyse anzeigen"
wait_for 30 has_window '^Analyse$' || fail "Analyse anzeigen opened no window"
xdotool windowmove "$(window_named '^Analyse$')" 640 0 # clear of the main window
expect_line '^Zustand: gespeichertes Muster 3$' "the distorted X recalled"
echo "the distorted X recalled"

menu_item "Extras" "Kapazitätsexperiment ..."
wait_for 60 has_window '^Kapazitätsexperiment$' || fail "the capacity dialog did not open"
dialogs=$((dialogs + 1))
dialog=$(window_named '^Kapazitätsexperiment$')
focus "$dialog"
# The fields in their order: columns, rows, the patterns (kept "zufällig"), P from, to, step,
# share, trials, step factor, seed.
for value in 10 10 - 1 20 1 10 10 10 1; do
    if [ "$value" = - ]; then
        xdotool key Tab
        continue
    fi
    xdotool key ctrl+a
    xdotool type --delay 30 "$value"
    xdotool key Tab
done
xdotool key Return # "Starten"
clicks=$((clicks + 1))
sleep 1
wait_for 300 no_window '^Ormasto$' || fail "the capacity experiment did not end"
focus "$dialog"
xdotool key Escape # "Schließen"
clicks=$((clicks + 1))
wait_for 30 no_window '^Kapazitätsexperiment$' || fail "the capacity dialog did not close"

echo "Klicks: $clicks, Dialoge: $dialogs"
[ "$clicks" -le "$most_clicks" ] && [ "$dialogs" -le "$most_dialogs" ] ||
    fail "the demonstration took $clicks clicks and $dialogs dialogs;" \
        "the README says $most_clicks and $most_dialogs"
end_by_ende
