#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's screenshot from the real program: starts it under a virtual X server
# (no window manager), goes through the typical use with xdotool and photographs the window.
# The typical use: a 10 x 10 grid, two patterns ("H" and "T") painted by clicks and stored,
# the weights learnt, the "H" brought back and distorted by a few clicks, then "Propagiere".
# The script checks that the grid shows the recalled "H" before it writes the picture.
# Usage: screenshot.sh PROGRAM OUTPUT.png
set -eu

if [ "${1:-}" != --inside ]; then
    [ $# -eq 2 ] || { echo "usage: $0 PROGRAM OUTPUT.png" >&2; exit 2; }
    program=$(realpath "$1")
    out=$(realpath -m "$2")
    mkdir -p "$(dirname "$out")"
    exec xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" --inside "$program" "$out"
fi
program=$2
out=$3
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work

# The patterns, row by row: "#" is an active (blue) cell.
H='
..........
.##....##.
.##....##.
.##....##.
.########.
.########.
.##....##.
.##....##.
.##....##.
..........'
T='
..........
.########.
.########.
....##....
....##....
....##....
....##....
....##....
....##....
..........'
# Cells flipped in the recalled "H" to distort it: "x y" pairs.
NOISE='1 2  2 7  8 3  7 5  4 4  5 5  3 8  6 1  0 0  9 6  4 9  2 4'

FIELD=50

fail() {
    echo "screenshot: $*" >&2
    exit 1
}

cleanup() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Prints the id of the visible window titled exactly $1, waiting up to 60 seconds.
wait_window() {
    tries=0
    while :; do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        tries=$((tries + 1))
        [ "$tries" -le 300 ] || fail "no window \"$1\" appeared"
        sleep 0.2
    done
}

# Waits up to 60 seconds until no visible window is titled $1.
wait_closed() {
    tries=0
    while xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -le 300 ] || fail "the window \"$1\" stays open"
        sleep 0.2
    done
}

# Lets the program handle what was sent: a round trip to the X server and a short pause.
settle() {
    xdotool getwindowname "$main" >/dev/null
    sleep 0.3
}

# Chooses item $2 (counted from 0, separators left out) of drop-down menu $1 (counted from 0,
# "DESK" first). Clicking "DESK" opens the menu bar; Right moves to the next drop-down menu
# with its first item highlighted; Down skips separators.
menu() {
    xdotool windowfocus --sync "$main"
    xdotool mousemove --window "$main" 12 8 click 1
    settle
    if [ "$1" -eq 0 ]; then
        downs=$(($2 + 1))
    else
        xdotool key --repeat "$1" --repeat-delay 100 Right
        downs=$2
    fi
    [ "$downs" -eq 0 ] || xdotool key --repeat "$downs" --repeat-delay 100 Down
    xdotool key Return
    settle
}

# Answers the input box that the last command opened with the text $1.
answer() {
    box=$(wait_window Eingabe)
    xdotool windowfocus --sync "$box"
    xdotool type --delay 50 "$1"
    xdotool key Return
    wait_closed Eingabe
}

click_cell() {
    xdotool mousemove --window "$main" $(($1 * FIELD + FIELD / 2)) $((grid_top + $2 * FIELD + FIELD / 2)) click 1
}

# Prints "x y" for every "#" of the pattern $1.
cells() {
    echo "$1" | awk 'NF { for (x = 1; x <= length($0); x++) if (substr($0, x, 1) == "#") print x - 1, y; y++ }'
}

# Prints "x y" for every cell where the patterns $1 and $2 differ.
difference() {
    { cells "$1"; cells "$2"; } | sort | uniq -u
}

click_all() {
    while read -r x y; do
        click_cell "$x" "$y"
    done
    settle
}

# Prints the grid as shown, row by row, "#" for a blue cell and "." for a white one.
read_grid() {
    import -window "$main" "$work/grid.png"
    convert "$work/grid.png" -crop "$((10 * FIELD))x$((10 * FIELD))+0+$grid_top" +repage \
        -define sample:offset=50 -sample 10x10 -depth 8 txt:- |
        awk -F'[,: ]+' 'NR > 1 { row[$2] = row[$2] ($0 ~ /#0000FF/ ? "#" : ".") }
                        END { for (y = 0; y < 10; y++) print row[y] }'
}

# Prints the 10 x 10 rows of "#" and "." for the "x y" cells read from standard input.
rows() {
    awk '{ on[$1 " " $2] = 1 }
         END { for (y = 0; y < 10; y++) { r = ""; for (x = 0; x < 10; x++) r = r (on[x " " y] ? "#" : "."); print r } }'
}

# Waits up to 30 seconds until the grid shows the rows $1 (what is shown is described by $2).
wait_grid() {
    tries=0
    until [ "$(read_grid)" = "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 60 ] || fail "the grid does not show $2 but:
$(read_grid)"
        sleep 0.5
    done
}

"$program" >"$work/program.log" 2>&1 &
pid=$!
main=$(wait_window QIVRA)

# Init > "Erstelle Hopfield Netz ...": 10 columns, 10 rows, the field size kept at 50.
menu 1 0
dialog=$(wait_window "Erstelle Hopfield Netz")
xdotool windowfocus --sync "$dialog"
xdotool type --delay 50 10
xdotool key Tab
xdotool type --delay 50 10
xdotool key Return
wait_closed "Erstelle Hopfield Netz"
settle

# The grid lies below the menu bar. In the middle of the first column of cells its top cell
# is a white run of FIELD pixels, ended by the first horizontal grid line.
import -window "$main" "$work/empty.png"
height=$(identify -format %h "$work/empty.png")
line=$(convert "$work/empty.png" -crop "1x$height+$((FIELD / 2))+0" +repage -depth 8 txt:- |
    awk -F'[,: ]+' -v field="$FIELD" 'NR > 1 {
            if ($0 ~ /#FFFFFF/) white++
            else if ($0 ~ /#000000/ && white >= field) { print $2; exit }
            else white = 0
        }')
[ -n "$line" ] || fail "no grid is drawn"
grid_top=$((line - FIELD))

# Init > "Initialisere Fundamentalmuster ...": two patterns.
menu 1 1
answer 2

# Paint the "H" and store it as pattern 0; repaint it into the "T" and store that as pattern 1.
cells "$H" | click_all
menu 2 0
answer 0
difference "$H" "$T" | click_all
menu 2 0
answer 1

# Daten > "Lerne Gewichte aus Fundamentalmustern".
menu 2 2

# Daten > "Zeige Muster von Fundamentalmuster ..." 0, then distort it.
menu 2 1
answer 0
echo "$NOISE" | xargs -n 2 | click_all
wait_grid "$({ cells "$H"; echo "$NOISE" | xargs -n 2; } | sort | uniq -u | rows)" "the distorted H"

# Daten > "Propagiere".
menu 2 3
wait_grid "$(cells "$H" | rows)" "the recalled H"

xdotool mousemove --window "$main" $((10 * FIELD + 40)) $((grid_top + 5 * FIELD))
settle
import -window "$main" -strip "$out"
echo "wrote $out"
