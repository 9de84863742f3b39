#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The analysis window in a real X window, driven only as a user would: "Analyse anzeigen" from
# "Extras" before any network; then a 10 x 10 network with the letters T and L learnt, the T
# recalled and distorted by three clicks, and "Propagiere" until the T is back. The window's
# text, copied with Ctrl+C, must have followed every command and click and show the T's overlap
# 1 and "stabil: ja". Then "Zustand stören ..." and "Propagiere bis stabil", whose run the
# window reports as stable.
# Usage: analysis.sh PROGRAM   (under xvfb-run, with a screen of 24-bit colour)
set -euo pipefail

program=$1
FAILURE_SHOT=${E2E_FAILURE_SHOT:-/tmp/ormasto-e2e-analysis-failure.png}
. "$(dirname "$0")/../lib/x11-user.sh"

"$program" &
pid=$!
wait_for 60 has_window '^QIVRA$' || fail "no visible window QIVRA"
main=$(window_named '^QIVRA$')

menu_item "Extras" "Analyse anzeigen"
wait_for 30 has_window '^Analyse$' || fail "Analyse anzeigen opened no window"
expect_line '^Kein Netz vorhanden\.$' "before any network"
echo "Analyse anzeigen before any network: Kein Netz vorhanden."

create_network 10 10
locate_grid
pointer_away

learn_and_distort T L DISTORTED
echo "T and L learnt, the T recalled and distorted by three clicks"

expect_line '^Muster 0: m/N 0.94, Abstand 3, Abstand zur Inversen 97, am nächsten: ja$' \
    "the distorted T"
echo "the analysis window, kept up to date: the distorted T is 3 cells from pattern 0"

propagate_back T
expect_line '^Muster 0: m/N 1, Abstand 0, Abstand zur Inversen 100, am nächsten: ja$' \
    "the recalled T"
expect_line '^stabil: ja$' "the recalled T"
expect_line '^Letzter Lauf \(Propagiere\): 1000 Schritte, [0-9]+ Umschaltung(en)?$' "the run"
echo "Propagiere: the analysis window shows overlap 1 with the T and stabil: ja"

menu_item "Extras" "Zustand stören ..."
answer 20
menu_item "Extras" "Propagiere bis stabil"
pointer_away
expect_line '^Letzter Lauf \(Propagiere bis stabil\): [0-9]+ Schritte?, [0-9]+ Umschaltung(en)?, stabil nach [0-9]+ Schritt(en)?$' \
    "Propagiere bis stabil"
expect_line '^stabil: ja$' "after Propagiere bis stabil"
echo "Zustand stören and Propagiere bis stabil: the window reports a stable end"

end_by_ende
echo "ended cleanly"
