#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's command line: the help and the version are printed without a display, a bad
# command line ends the program with status 2.
# Usage: command-line.sh PROGRAM   (under xvfb-run, for the cases that need a display)
set -u
program=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT

fail() {
    echo "FAIL: $*" >&2
    cat "$out" >&2
    exit 1
}

# Runs the program with the arguments given, its output into $out; sets status.
run() {
    status=0
    "$@" >"$out" 2>&1 || status=$?
}

run env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version
[ "$status" = 0 ] || fail "--version without a display ended with $status"
grep -qx 'Ormasto [0-9][0-9.]*' "$out" || fail "--version printed no version"

run env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help
[ "$status" = 0 ] || fail "--help without a display ended with $status"
for word in --help --version datei Hopfield; do
    grep -q -- "$word" "$out" || fail "--help does not mention $word"
done

run "$program" --unbekannt
[ "$status" = 2 ] || fail "an unknown option ended with $status, not 2"
grep -q 'unbekannt' "$out" || fail "an unknown option is not named"

run "$program" a.ormasto b.ormasto
[ "$status" = 2 ] || fail "two files ended with $status, not 2"
grep -q 'nur eine Netzdatei' "$out" || fail "two files gave no message"

# A bad command line is told on a terminal without a display too, in German.
nodisplay() {
    run env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"
}
nodisplay --bogus
[ "$status" = 2 ] || fail "an unknown option without a display ended with $status, not 2"
grep -qF "Unbekannte Option 'bogus'." "$out" || fail "an unknown option is not told in German"
nodisplay a.ormasto b.ormasto
[ "$status" = 2 ] || fail "two files without a display ended with $status, not 2"
grep -q 'nur eine Netzdatei' "$out" || fail "two files without a display gave no message"
nodisplay -fehlt.ormasto
[ "$status" = 2 ] || fail "a missing file like an option ended with $status, not 2"
grep -qF "Unbekannte Option 'fehlt.ormasto'." "$out" || fail "-fehlt.ormasto is not one option"
grep -qF 'steht nach „--“' "$out" || fail "no hint at -- before a file name beginning with -"
echo "command line: --help, --version, bad options and two files, with and without a display"
