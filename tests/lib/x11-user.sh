# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the real-window tests: works the program in an X window as a user would, with keys
# and clicks through xdotool, and reads back what is shown from screenshots and the clipboard.
# The caller sets FAILURE_SHOT (where a failure's screenshot goes) and, once started, pid (the
# program) and main (its main window); once a grid of 50-pixel cells is shown, left and top (its
# top-left corner on the screen). Here too are what the scripts share of the typical use: menu
# items chosen by their captions, the letters and the scenario that learns two of them and
# distorts one. Used by the real-window tests and by the screenshot.

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work
# Settings the program keeps (where the analysis window stood) start afresh and stay here.
export XDG_CONFIG_HOME=$work
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    import -window root "$FAILURE_SHOT" 2>/dev/null || true
    exit 1
}

# Runs the command until it succeeds, every 0.2 s, for at most the given seconds.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
no_window() { ! has_window "$1"; }
# The program's visible windows of one kind (POPUP_MENU, TOOLTIP, ...).
shown_of_type() {
    local w
    for w in $(xdotool search --onlyvisible --class '^ormasto$' 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "$1" && return 0
    done
    return 1
}
# The open menu's window, if one is open. Qt maps a menu shown again without its window type
# (as every menu once a file dialog has been open): such a menu is any window of the program
# that the window manager may not place (a popup) and that hangs below the menu bar.
open_menu() {
    local w
    for w in $(xdotool search --onlyvisible --class '^ormasto$' 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q POPUP_MENU && echo "$w" && return
    done
    for w in $(xdotool search --onlyvisible --class '^ormasto$' 2>/dev/null); do
        [ "$w" = "$main" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$w" | sed 's/^/menu_/')"
        geometry "$main"
        [ "$menu_Y" -gt "$Y" ] && [ "$menu_Y" -lt $((Y + 40)) ] &&
            xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && echo "$w" && return
    done
}
menu_open() { [ -n "$(open_menu)" ]; }
no_tooltip() { ! shown_of_type TOOLTIP; }
running() { kill -0 "$pid" 2>/dev/null; }
ended() { ! running; }

# Without a window manager keys go nowhere until a window has been given the focus.
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
focus() {
    xdotool windowfocus "$1"
    wait_for 30 focused "$1" || fail "window $1 did not take the focus"
}

# Sets X, Y, WIDTH and HEIGHT of a window.
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

shoot() { import -window root "$work/shot.png"; }
# The colour of a screen pixel of the last shot, as r,g,b in 0..255.
pixel() {
    local p="p{$1,$2}"
    convert "$work/shot.png" -format "%[fx:int(255*$p.r)],%[fx:int(255*$p.g)],%[fx:int(255*$p.b)]" info:
}
# A rectangle WxH+X+Y of the last shot, kept under a name to compare later.
keep() { convert "$work/shot.png" -crop "$2" +repage "$work/$1.png"; }
same_as() {
    convert "$work/shot.png" -crop "$2" +repage "$work/now.png"
    [ "$(compare -metric AE "$work/$1.png" "$work/now.png" null: 2>&1)" = 0 ]
}

# The main window's menu and status bar as the program builds them, read once from the tool
# ormasto-menu-table (tests/e2e/MenuTable.cpp), which ORMASTO_MENU_TABLE names; by default it lies
# in the build tree of the program. Sets status_height, the status bar's height in pixels.
read_menu_table() {
    local tool=${ORMASTO_MENU_TABLE:-$(dirname "$program")/../tests/e2e/ormasto-menu-table}
    [ -x "$tool" ] || fail "no menu table: $tool is no program (ORMASTO_MENU_TABLE)"
    "$tool" >"$work/menu-table.txt" 2>"$work/menu-table.log" ||
        fail "$tool failed: $(head -c 300 "$work/menu-table.log")"
    mapfile -t MENU_TABLE <"$work/menu-table.txt"
    status_height=$(sed -n 's/^status\t//p' "$work/menu-table.txt")
    [ -n "$status_height" ] || fail "the menu table gives no status bar height"
}
read_menu_table
# Sets kind and the fields a to g from a line of the menu table, apart by a character that is no
# white space, so that an empty field stays one.
menu_fields() { IFS=$'\x1f' read -r kind a b c d e f g <<<"${1//$'\t'/$'\x1f'}"; }

# The keys that the keyboard walk of Qt's menus takes, the one place of its rule (Fusion, the
# style under Xvfb; menu-walk.sh checks it): Left and Right along the bar and Up and Down in a
# menu pass over separators and disabled entries and go round at the ends. Moving along the bar
# opens the next menu with its first item current; in the first menu, opened by a click, nothing
# is current yet, so that Down reaches its first item and Up its last. An entry disabled in a
# window just started, such as "Rückgängig", may be enabled by the time an item is chosen, so
# the walk never passes one; nor does it pass a command on the bar, which closes the menu. Of
# the two ways that pass none, the shorter is taken.

# Sets walk to the key given once for each entry given ("enabled", "disabled" or "command") and
# once more if $2 is 1; returns 1 if an entry is one that the walk must not pass.
walk_past() {
    local key=$1 more=$2
    shift 2
    walk=()
    local state
    for state in "$@"; do
        [ "$state" = enabled ] || return 1
        walk+=("$key")
    done
    [ "$more" = 0 ] || walk+=("$key")
}
# Sets walk to the keys to an entry of the bar or of a menu: the entries follow $1 and $2, the one
# wanted has $1 before it, and $2 is 1 if nothing is current yet, so that going down takes one
# key more. Returns 1 if neither way is sure.
walk_to() {
    local count=$1 extra=$2
    shift 2
    local before=("${@:1:count}") after=("${@:count+2}") down=() up=()
    local down_ok=0 up_ok=0
    walk_past "$DOWN" "$extra" "${before[@]}" && down=("${walk[@]}") && down_ok=1
    walk_past "$UP" 1 "${after[@]}" && up=("${walk[@]}") && up_ok=1
    if [ $down_ok = 1 ] && { [ $up_ok = 0 ] || [ ${#down[@]} -le ${#up[@]} ]; }; then
        walk=("${down[@]}")
    elif [ $up_ok = 1 ]; then
        walk=("${up[@]}")
    else
        return 1
    fi
}

# Sets what reaches the item of the caption given in the menu given from the first menu of the
# bar, opened by a click: bar_keys along the bar, then item_keys in the menu; first_middle, the
# middle of the first menu's caption, and menu_left and menu_width, the place of the menu's
# caption on the bar, in pixels from the window's left edge.
menu_keys() {
    local menu=$1 item=$2 line kind a b c d e f g
    local bar=() bar_at=-1 items=() item_at=-1
    for line in "${MENU_TABLE[@]}"; do
        menu_fields "$line"
        if [ "$kind" = bar ]; then
            [ ${#bar[@]} = 0 ] && first_middle=$((f + g / 2))
            if [ "$b" = "$menu" ] && [ "$d" = menu ]; then
                bar_at=${#bar[@]} menu_left=$f menu_width=$g
            fi
            [ "$d" = command ] && bar+=(command) || bar+=("$e")
        elif [ "$kind" = item ] && [ "$a" = "$menu" ]; then
            [ "$c" = "$item" ] && item_at=${#items[@]}
            items+=("$e")
        fi
    done
    [ "$bar_at" -ge 0 ] || fail "the menu bar has no menu \"$menu\""
    [ "$item_at" -ge 0 ] || fail "the menu \"$menu\" has no item \"$item\""
    bar_keys=()
    if [ "$bar_at" -gt 0 ]; then
        DOWN=Right UP=Left walk_to "$bar_at" 0 "${bar[@]}" ||
            fail "no sure way along the bar to \"$menu\""
        bar_keys=("${walk[@]}")
    fi
    local extra=0
    [ "$bar_at" = 0 ] && extra=1
    DOWN=Down UP=Up walk_to "$item_at" $extra "${items[@]}" ||
        fail "no sure way in \"$menu\" to \"$item\""
    item_keys=("${walk[@]}")
}

# The open menu's left edge lies under the caption of menu_keys' menu. Leaves the geometry of
# the main window set.
menu_under_caption() {
    local popup
    popup=$(open_menu)
    [ -n "$popup" ] || return 1
    geometry "$popup"
    local from=$X
    geometry "$main"
    from=$((from - X))
    [ "$from" -ge "$menu_left" ] && [ "$from" -lt $((menu_left + menu_width)) ]
}
# Makes the item of the caption given in the menu given the current one: opens the first menu
# of the bar by a click on its caption and walks there by the keyboard, which an open menu has;
# the keys in the menu wait until it is open, lest they go to the menu that it replaces.
walk_to_item() {
    menu_keys "$1" "$2"
    focus "$main"
    geometry "$main"
    xdotool mousemove $((X + first_middle)) $((Y + 8)) click 1
    wait_for 30 menu_open || fail "the menu did not open"
    [ ${#bar_keys[@]} = 0 ] || xdotool key "${bar_keys[@]}"
    wait_for 30 menu_under_caption || fail "the menu \"$1\" did not open"
    [ ${#item_keys[@]} = 0 ] || xdotool key "${item_keys[@]}"
}
# Chooses the item of the caption given in the menu given.
menu_item() {
    walk_to_item "$1" "$2"
    xdotool key Return
}

# The text of the open message box as Ctrl+C copies it, compared byte for byte; then "OK".
expect_message() {
    local expected=$1 what=$2
    wait_for 60 has_window '^Ormasto$' || fail "$what: no message box"
    local box
    box=$(window_named '^Ormasto$')
    focus "$box"
    xdotool key ctrl+c
    copied() { [ "$(xclip -o -selection clipboard 2>/dev/null | od -c)" = "$(printf '%s' "$expected" | od -c)" ]; }
    wait_for 30 copied || fail "$what: the box says $(xclip -o -selection clipboard 2>&1 | head -c 300)"
    xdotool key Return
    wait_for 30 no_window '^Ormasto$' || fail "$what: the message box did not close"
}

# Answers the input box "Eingabe" with the text given, or cancels it with Escape.
answer() {
    wait_for 60 has_window '^Eingabe$' || fail "no input box"
    focus "$(window_named '^Eingabe$')"
    if [ "$1" = "--cancel" ]; then
        xdotool key Escape
    else
        xdotool type --delay 50 "$1"
        xdotool key Return
    fi
    wait_for 30 no_window '^Eingabe$' || fail "the input box did not close"
}

# "Erstelle Hopfield Netz ...": a network of the given columns and rows, the field size kept at 50.
create_network() {
    menu_item "Init" "Erstelle Hopfield Netz ..."
    wait_for 60 has_window '^Erstelle Hopfield Netz$' || fail "the create-network dialog did not open"
    focus "$(window_named '^Erstelle Hopfield Netz$')"
    xdotool type --delay 50 "$1"
    xdotool key Tab
    xdotool type --delay 50 "$2"
    xdotool key Return
    wait_for 60 no_window '^Erstelle Hopfield Netz$' || fail "the dialog did not close"
}

# A 10 x 10 grid of 50-pixel cells whose top-left pixel lies on the screen at (left, top).
EMPTY=(".........." ".........." ".........." ".........." ".........." \
    ".........." ".........." ".........." ".........." "..........")
# The main window holds a grid of the pixels given, wide and high, besides the status bar.
holds_grid() {
    geometry "$main"
    [ "$WIDTH" -ge "$1" ] && [ "$HEIGHT" -gt $(($2 + status_height)) ]
}
# Waits until the main window has been fitted to a grid of the columns and rows given (10 x 10 if
# none are), of 50-pixel cells, then sets left and top: the grid lies at the top-left of the
# client area, the status bar right below it. The window starts lower than a grid of 10 rows;
# the caller of a smaller grid waits for the window to be fitted first.
locate_grid() {
    local width=$((${1:-10} * 50)) height=$((${2:-10} * 50))
    wait_for 60 holds_grid "$width" "$height" ||
        fail "no grid of ${width}x$height pixels: window ${WIDTH}x$HEIGHT"
    left=$X
    top=$((Y + HEIGHT - status_height - height))
}
cell_x() { echo $((left + $1 * 50 + 25)); }
cell_y() { echo $((top + $1 * 50 + 25)); }
click_cell() { xdotool mousemove "$(cell_x "$1")" "$(cell_y "$2")" click 1; }
# The pointer off the grid, so that no cell's tooltip lies over the grid in a shot.
pointer_away() {
    xdotool mousemove 1270 1010
    wait_for 30 no_tooltip || fail "a tooltip stays on screen"
}
# Clicks every cell where the grid showing letter $1 differs from letter $2.
paint() {
    local -n from=$1 to=$2
    focus "$main"
    for ((y = 0; y < 10; ++y)); do
        for ((x = 0; x < 10; ++x)); do
            [ "${from[y]:x:1}" = "${to[y]:x:1}" ] || click_cell $x $y
        done
    done
    pointer_away
}
# Every cell's colour in a shot against a letter: blue (0, 0, 255) or white (255, 255, 255).
grid_shows() {
    local -n letter=$1
    shoot
    local format="" x y
    for ((y = 0; y < 10; ++y)); do
        for ((x = 0; x < 10; ++x)); do
            local px=$(($(cell_x $x))) py=$(($(cell_y $y)))
            format+="%[fx:int(255*p{$px,$py}.r)],%[fx:int(255*p{$px,$py}.g)],%[fx:int(255*p{$px,$py}.b)] "
        done
    done
    local colours expected=""
    colours=$(convert "$work/shot.png" -format "$format" info:)
    for ((y = 0; y < 10; ++y)); do
        for ((x = 0; x < 10; ++x)); do
            [ "${letter[y]:x:1}" = "#" ] && expected+="0,0,255 " || expected+="255,255,255 "
        done
    done
    [ "$colours" = "$expected" ]
}

# Letters on the 10 x 10 grid, row by row: "#" active (blue), "." inactive (white).
T=("##########" "##########" "....##...." "....##...." "....##...."
    "....##...." "....##...." "....##...." "....##...." "....##....")
L=("##........" "##........" "##........" "##........" "##........"
    "##........" "##........" "##........" "##########" "##########")
# The T distorted at (9, 0), (5, 5) and (9, 9).
DISTORTED=("#########." "##########" "....##...." "....##...." "....##...."
    "....#....." "....##...." "....##...." "....##...." "....##...#")

# Two patterns, the letters whose names are given painted on the empty grid and stored as
# patterns 0 and 1, each checked on the grid; no box opens on the way.
store_two() {
    menu_item "Init" "Initialisere Fundamentalmuster ..."
    answer 2
    quiet "two patterns"
    paint EMPTY "$1"
    wait_for 30 grid_shows "$1" || fail "the painted $1 is not on the grid"
    menu_item "Daten" "Setze als Fundamentalmuster ..."
    answer 0
    quiet "store pattern 0"
    paint "$1" "$2"
    wait_for 30 grid_shows "$2" || fail "the painted $2 is not on the grid"
    menu_item "Daten" "Setze als Fundamentalmuster ..."
    answer 1
    quiet "store pattern 1"
}

learn() {
    menu_item "Daten" "Lerne Gewichte aus Fundamentalmustern"
    quiet "learning"
}

# Pattern 0 shown, which must be the letter $1, and distorted by clicks into the letter $2.
recall_and_distort() {
    menu_item "Daten" "Zeige Muster von Fundamentalmuster ..."
    answer 0
    wait_for 30 grid_shows "$1" || fail "pattern 0 recalled is not the $1"
    paint "$1" "$2"
    wait_for 30 grid_shows "$2" || fail "the clicks did not distort the $1 into the $2"
}

# The scenario of the typical use: the letters $1 and $2 stored and learned, then $1 recalled
# and distorted into $3.
learn_and_distort() {
    store_two "$1" "$2"
    learn
    recall_and_distort "$1" "$3"
}

# "Propagiere" until the grid shows the letter $1; sets run to the number of runs it took. A run
# on the 10 x 10 grid updates 10 x 100 neurons drawn at random; a distorted cell missed by all of
# them (for three such cells, odds of about 1 in 7000) is caught by running again, as a user
# would.
propagate_back() {
    for run in 1 2 3; do
        menu_item "Daten" "Propagiere"
        pointer_away
        wait_for 30 grid_shows "$1" && return 0
    done
    fail "three runs of Propagiere did not bring back the $1"
}

# The state text of a 10 x 10 grid drawn as rows of "#" (active) and "." (inactive), in the array
# whose name is given.
state_text() {
    local -n letter=$1
    local text="" x y
    for ((y = 0; y < 10; ++y)); do
        for ((x = 0; x < 10; ++x)); do
            [ "${letter[y]:x:1}" = "#" ] && text+=" 1" || text+=" -1"
        done
        text+=$'\r\n'
    done
    printf '%s' "$text"
}

# Chooses "Ende" and expects the program to end with status 0.
end_by_ende() {
    menu_item "DESK" "Ende"
    wait_for 60 ended || fail "Ende did not end the program"
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" = 0 ] || fail "the program ended with status $status"
}

# Nothing on screen for a moment but the main window: no box opened by the last command.
quiet() {
    sleep 1
    has_window '^Ormasto$' && fail "$1: a message box opened"
    has_window '^Eingabe$' && fail "$1: an input box is still open"
    return 0
}

# The analysis window's text as Ctrl+C copies it.
analysis_text() {
    focus "$(window_named '^Analyse$')"
    xdotool key ctrl+c
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null
}
# Waits until the analysis window's text has a line that matches the extended regular
# expression; fails with the text otherwise.
expect_line() {
    local pattern=$1 what=$2
    shows() { analysis_text | grep -Eq -- "$pattern"; }
    wait_for 30 shows || fail "$what: the analysis window says: $(analysis_text)"
}

# The text of the open message box as Ctrl+C copies it, into the file given; then "OK".
copy_message() {
    local file=$1 what=$2
    wait_for 60 has_window '^Ormasto$' || fail "$what: no message box"
    local box
    box=$(window_named '^Ormasto$')
    # A mark in the clipboard first, so that the copy is told from what was there before.
    printf 'ormasto-test-mark' | xclip -selection clipboard -i
    focus "$box"
    xdotool key ctrl+c
    copied_new() {
        xclip -o -selection clipboard >"$file" 2>/dev/null && [ -s "$file" ] &&
            [ "$(cat "$file")" != ormasto-test-mark ]
    }
    wait_for 30 copied_new || fail "$what: nothing copied from the message box"
    xdotool key Return
    wait_for 30 no_window '^Ormasto$' || fail "$what: the message box did not close"
}
