#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The keyboard walk by which the real-window helpers choose a menu item, against the menu the
# program builds, in a real X window: for every item that a window just started lets a user
# choose, the keys of menu_keys open the menu under its caption on the bar and make that item
# the current one, the one row of the open menu in the highlight's colours. And the rule that
# the walk keeps to: the keyboard passes over disabled items. Nothing is chosen.
# Usage: menu-walk.sh PROGRAM   (under xvfb-run, with a screen of 24-bit colour)
set -euo pipefail

program=$1
FAILURE_SHOT=${E2E_FAILURE_SHOT:-/tmp/ormasto-e2e-menu-walk-failure.png}
. "$(dirname "$0")/../lib/x11-user.sh"

no_open_menu() { ! menu_open; }

# Sets shown to the rows of the open menu's highlight, "FIRST LAST" from its top. A column near
# its right edge, beside every text and separator, is in the menu's colour but for the frame and
# the highlight, the longest run of other colours.
current_row() {
    local popup
    popup=$(open_menu)
    [ -n "$popup" ] || return 1
    shoot
    geometry "$popup"
    shown=$(convert "$work/shot.png" -crop "1x$HEIGHT+$((X + WIDTH - 4))+$Y" +repage -depth 8 \
        txt:- | awk '
        NR > 1 { colour[NR - 2] = $3; ++count[$3] }
        END {
            menu = colour[0]
            for (c in count) if (count[c] > count[menu]) menu = c
            for (y = 0; y <= NR - 1; ++y) {
                if (y < NR - 1 && colour[y] != menu) { if (start == "") start = y; continue }
                if (start != "" && y - start > last - first) { first = start; last = y }
                start = ""
            }
            if (last != "") print first, last - 1
        }')
}

"$program" &
pid=$!
wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA"
main=$(window_named '^QIVRA$')

# The item of the row from top, height high, is the current one in the menu under the caption.
reached() {
    menu_under_caption && current_row || return 1
    local first last
    read -r first last <<<"$shown"
    [ -n "${last:-}" ] && [ $(((first + last) / 2)) -ge "$top" ] &&
        [ $(((first + last) / 2)) -lt $((top + height)) ]
}
close_menu() {
    xdotool key Escape Escape
    wait_for 30 no_open_menu || fail "the menu \"$1\" did not close"
}

checked=0
for line in "${MENU_TABLE[@]}"; do
    menu_fields "$line"
    [ "$kind" = item ] && [ "$e" = enabled ] || continue
    menu=$a item=$c top=$f height=$g
    walk_to_item "$menu" "$item"
    wait_for 10 reached ||
        fail "the keys ${bar_keys[*]} ${item_keys[*]} to \"$menu\" / \"$item\" (its row at $top," \
            "$height high) show rows ${shown:-none} current"
    close_menu "$menu"
    checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || fail "the menu table holds no item"
echo "$checked menu items reached by their keys"

# Of the first menu with disabled items between enabled ones: Down from the item before them
# reaches the item after them.
before=() passed=() after=()
for line in "${MENU_TABLE[@]}"; do
    menu_fields "$line"
    [ "$kind" = item ] && [ ${#after[@]} = 0 ] || continue
    [ "$a" = "${before[0]:-}" ] || { before=() passed=(); }
    if [ "$e" = disabled ]; then
        [ ${#before[@]} = 0 ] || passed+=("$c")
    elif [ ${#passed[@]} -gt 0 ]; then
        after=("$a" "$c" "$f" "$g")
    else
        before=("$a" "$c")
    fi
done
[ ${#after[@]} -gt 0 ] || fail "no menu of a window just started has disabled items to pass"
walk_to_item "${before[0]}" "${before[1]}"
top=${after[2]} height=${after[3]}
xdotool key Down
wait_for 10 reached ||
    fail "Down from \"${before[1]}\" did not pass over ${passed[*]} to \"${after[1]}\":" \
        "rows ${shown:-none} current"
close_menu "${before[0]}"
echo "Down from \"${before[1]}\" passed over ${passed[*]} to \"${after[1]}\""

end_by_ende
