#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Long work in a real X window, driven only as a user would: a run long enough for the progress
# dialog, during which the window repaints; "Abbrechen" ends it at once and leaves the state the
# run had reached; the open-picture dialog answers keys while the preview of a slow metafile
# loads; closing the window during a run ends the program normally.
# Usage: background-work.sh PROGRAM   (under xvfb-run, with a screen of 24-bit colour)
set -euo pipefail

program=$1
FAILURE_SHOT=${E2E_FAILURE_SHOT:-/tmp/ormasto-e2e-background-failure.png}
here=$(dirname "$0")
. "$here/../lib/x11-user.sh"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A bitmap of a letter, its "#" pure black.
bitmap() {
    local -n letter=$1
    local points="" x y
    for ((y = 0; y < 10; ++y)); do
        for ((x = 0; x < 10; ++x)); do
            [ "${letter[y]:x:1}" = "#" ] && points+="point $x,$y "
        done
    done
    convert -size 10x10 xc:white -fill black -draw "$points" -type TrueColor "BMP3:$work/$1.bmp"
}

file_dialog() { window_named '^Lade|^Öffnen|^Open'; }
has_file_dialog() { [ -n "$(file_dialog)" ]; }
no_file_dialog() { ! has_file_dialog; }

# "Lade Bild in Matrix ..." with the file name typed; the dialog then closes.
load_picture() {
    menu_item "DESK" "Lade Bild in Matrix ..."
    wait_for 60 has_file_dialog || fail "the open-picture dialog did not open"
    focus "$(file_dialog)"
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    wait_for 60 no_file_dialog || fail "the open-picture dialog did not close"
}

progress_shown() { has_window '^Ormasto$'; }
no_progress() { no_window '^Ormasto$'; }

for letter in T L DISTORTED; do bitmap $letter; done

"$program" &
pid=$!
wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA"
main=$(window_named '^QIVRA$')

# --- A 10 x 10 network, the letters T and L stored and learned, a distorted T loaded ---
create_network 10 10
locate_grid

menu_item "Init" "Initialisere Fundamentalmuster ..."
answer 2
load_picture "$work/T.bmp"
wait_for 30 grid_shows T || fail "the T picture is not on the grid"
menu_item "Daten" "Setze als Fundamentalmuster ..."
answer 0
load_picture "$work/L.bmp"
wait_for 30 grid_shows L || fail "the L picture is not on the grid"
menu_item "Daten" "Setze als Fundamentalmuster ..."
answer 1
menu_item "Daten" "Lerne Gewichte aus Fundamentalmustern"
load_picture "$work/DISTORTED.bmp"
wait_for 30 grid_shows DISTORTED || fail "the distorted T is not on the grid"
menu_item "Daten" "Setze Propagierungsschrittzahl ..."
answer 2000000000
echo "T and L learned, the distorted T loaded, step factor 2000000000"

# --- A run of 200 000 000 000 updates: the progress dialog, a repainting window, Abbrechen ---
xdotool mousemove 1270 1010
started=$(now_ms)
menu_item "Daten" "Propagiere"
wait_for 30 progress_shown || fail "no progress dialog during a long run"
shown=$(now_ms)
dialog=$(window_named '^Ormasto$')
[ $((shown - started)) -ge 400 ] || fail "the progress dialog came after $((shown - started)) ms, before half a second"
echo "progress dialog after $((shown - started)) ms"
# Moved away, the dialog uncovers cells that only a window that repaints shows again.
xdotool windowmove "$dialog" 700 700
sleep 0.5
wait_for 10 grid_shows DISTORTED || fail "the window did not repaint the grid during the run"
geometry "$dialog"
colours=$(convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -format '%k' info:)
[ "$colours" -gt 2 ] || fail "the progress dialog is not in the screenshot"
echo "during the run: the dialog in the shot, the grid repainted"

focus "$dialog"
pressed=$(now_ms)
xdotool key Return # "Abbrechen", the dialog's one button
until no_progress; do
    [ $(($(now_ms) - pressed)) -lt 5000 ] || fail "Abbrechen did not end the run"
    sleep 0.02
done
ended_after=$(($(now_ms) - pressed))
echo "Abbrechen: the run ended after $ended_after ms"
[ "$ended_after" -le 500 ] || fail "Abbrechen took $ended_after ms"
sleep 1
has_window '^Ormasto$' && fail "a message box opened after Abbrechen"
# Millions of updates were made before Abbrechen: the literal run has then recalled the T, a
# state that no further update changes.
wait_for 30 grid_shows T || fail "the grid does not show the run's state"
menu_item "Matrizen" "Zeige Matrix"
text=$(state_text T; printf .)
expect_message "${text%.}" "Zeige Matrix after Abbrechen"
echo "Zeige Matrix: the state of the run after the updates it made, the T"

# --- The preview of a slow metafile: the dialog answers keys while it loads ---
python3 "$here/../lib/slow-emf.py" "$work/slow.emf" 4000 8000
menu_item "DESK" "Lade Bild in Matrix ..."
wait_for 60 has_file_dialog || fail "the open-picture dialog did not open"
opd=$(file_dialog)
focus "$opd"
# The slowest of a few answers to Ctrl+A Ctrl+C in the name field, in milliseconds: the time
# the keys take to come back through the clipboard.
slowest_answer() {
    local expected=$1 worst=0 round asked took
    copied_name() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$expected" ]; }
    for round in 1 2 3 4 5; do
        printf 'none' | xclip -selection clipboard
        asked=$(now_ms)
        xdotool key ctrl+a ctrl+c
        until copied_name; do
            [ $(($(now_ms) - asked)) -lt 5000 ] || fail "the dialog did not answer a key"
            sleep 0.005
        done
        took=$(($(now_ms) - asked))
        [ "$took" -gt "$worst" ] && worst=$took
        sleep 0.1
    done
    echo "$worst"
}
xdotool key ctrl+a
xdotool type --delay 20 "$work/T.bmp"
idle=$(slowest_answer "$work/T.bmp")
xdotool key ctrl+a
xdotool type --delay 20 "$work/slow.emf"
busy=$(slowest_answer "$work/slow.emf")
echo "answers to keys: within $idle ms at rest, within $busy ms while the slow preview loads"
[ $((busy - idle)) -le 100 ] || fail "the slow preview delayed the answer to keys by $((busy - idle)) ms"
# The first Escape may only close the name's completer.
for attempt in 1 2 3; do
    pressed=$(now_ms)
    xdotool key Escape
    wait_for 1 no_file_dialog && break
done
no_file_dialog || fail "the dialog did not close on Escape"
echo "Escape closed the dialog after $(($(now_ms) - pressed)) ms"

# --- Closing the window during a run ends the program normally ---
menu_item "Daten" "Propagiere"
wait_for 30 progress_shown || fail "no progress dialog during the second run"
closed=$(now_ms)
python3 "$here/../lib/wm-close.py" "$main"
wait_for 30 ended || fail "closing the window during a run did not end the program"
echo "closing during the run: ended after $(($(now_ms) - closed)) ms"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "ended cleanly"
