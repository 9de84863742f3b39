#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ormasto-experiment as a script calls it: exit codes, the CSV on standard output, messages on
# standard error.
# Usage: cli.sh PROGRAM
set -euo pipefail

program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the program; its exit code in $code, its output in $work/out and $work/err.
run() {
    code=0
    "$program" "$@" >"$work/out" 2>"$work/err" </dev/null || code=$?
}

header='P,P/N,mean_overlap,perfect_share,mean_updates'
small=(--columns 4 --rows 3 --patterns 1:5:2 --noise 0.25 --trials 4 --step-factor 5)

run "${small[@]}" --seed 7
[ "$code" = 0 ] || fail "a good run ended with $code: $(cat "$work/err")"
[ "$(head -n 1 "$work/out")" = "$header" ] || fail "header: $(head -n 1 "$work/out")"
[ "$(wc -l <"$work/out")" = 4 ] || fail "not one line per P: $(cat "$work/out")"
[ "$(cut -d, -f1 "$work/out" | tail -n +2 | tr '\n' ' ')" = "1 3 5 " ] || fail "P column"
[ "$(cut -d, -f2 "$work/out" | sed -n 2p)" = 0.08333333333333333 ] || fail "P/N of 1 in 12"
[ ! -s "$work/err" ] || fail "standard error is no terminal, yet: $(cat "$work/err")"
cp "$work/out" "$work/first"

run "${small[@]}" --seed 7 --threads 1
cmp -s "$work/out" "$work/first" || fail "another table with one thread"

# capacity is the default sub-command; T = 0 asynchronous is the table without them.
run capacity "${small[@]}" --seed 7 --temperature 0 --update async
[ "$code" = 0 ] || fail "capacity ended with $code: $(cat "$work/err")"
cmp -s "$work/out" "$work/first" || fail "capacity at T = 0: $(cat "$work/out")"
run capacity "${small[@]}" --seed 7 --temperature 0.5
[ "$(cut -d, -f5 "$work/out" | tail -n +2 | sort -u)" = 60 ] ||
    fail "at T > 0 a trial makes step factor * N updates: $(cat "$work/out")"
run "${small[@]}" --seed 7 --update sync
[ "$code" = 0 ] && [ "$(wc -l <"$work/out")" = 4 ] || fail "sync: $(cat "$work/out" "$work/err")"

# The phase diagram: one row per T and P, T outer; its T = 0 block has the capacity table's
# mean overlaps.
run phase "${small[@]}" --seed 7 --temperature 0:1.5:0.5 --threads 3
[ "$code" = 0 ] || fail "phase ended with $code: $(cat "$work/err")"
[ "$(head -n 1 "$work/out")" = 'P,P/N,T,mean_overlap' ] || fail "phase header: $(head -n 1 "$work/out")"
[ "$(wc -l <"$work/out")" = 13 ] || fail "phase rows: $(cat "$work/out")"
[ "$(cut -d, -f1,3 "$work/out" | tail -n +2 | tr '\n' ' ')" = \
    "1,0 3,0 5,0 1,0.5 3,0.5 5,0.5 1,1 3,1 5,1 1,1.5 3,1.5 5,1.5 " ] || fail "phase grid: $(cat "$work/out")"
[ "$(sed -n 2,4p "$work/out" | cut -d, -f4)" = "$(tail -n +2 "$work/first" | cut -d, -f3)" ] ||
    fail "phase at T = 0 is not the capacity table: $(cat "$work/out")"
cp "$work/out" "$work/phase"
run phase "${small[@]}" --seed 7 --temperature 0:1.5:0.5 --threads 1
cmp -s "$work/out" "$work/phase" || fail "another phase diagram with one thread"

# Without a seed the one drawn is told, so that the table can be made again.
run "${small[@]}"
[ "$code" = 0 ] || fail "a run without seed ended with $code"
seed=$(sed -n 's/^Startwert: \([0-9]*\)$/\1/p' "$work/err")
[ -n "$seed" ] || fail "no seed told: $(cat "$work/err")"
cp "$work/out" "$work/clock"
run "${small[@]}" --seed "$seed"
cmp -s "$work/out" "$work/clock" || fail "the told seed $seed gives another table"

# A reader that stops early, as head does, ends the run quietly with status 0; the table is
# larger than a pipe holds, so that a run writing it at the end dies of SIGPIPE.
few=(--columns 3 --rows 3 --patterns 1:5000 --trials 1 --seed 3)
"$program" "${few[@]}" --patterns 1:2 >"$work/first-rows"
set +o pipefail
"$program" "${few[@]}" 2>"$work/err" | head -n 3 >"$work/head"
statuses=("${PIPESTATUS[@]}")
set -o pipefail
[ "${statuses[0]}" = 0 ] || fail "a reader that stopped early ended the run with ${statuses[0]}"
[ ! -s "$work/err" ] || fail "a reader that stopped early gave: $(cat "$work/err")"
cmp -s "$work/head" "$work/first-rows" || fail "the first rows under head: $(cat "$work/head")"

# Each row is written as soon as it and those before it are done: a sweep of a million pattern
# counts shows its first rows while it runs, and keeps them when it is stopped.
"$program" --columns 10 --rows 10 --patterns 1:1000000 --trials 10 --seed 5 \
    >"$work/stopped" 2>/dev/null &
sweep=$!
"$program" --columns 10 --rows 10 --patterns 1:2 --trials 10 --seed 5 >"$work/first-rows"
for _ in $(seq 600); do
    [ "$(wc -l <"$work/stopped")" -ge 3 ] && break
    sleep 0.1
done
kill -0 "$sweep" 2>/dev/null || fail "the sweep of a million pattern counts ended by itself"
kill "$sweep"
wait "$sweep" || true
[ "$(head -n 3 "$work/stopped")" = "$(cat "$work/first-rows")" ] ||
    fail "the rows of a stopped sweep: $(head -n 3 "$work/stopped")"

# One block of rows per rule, in the order given, each rule on the trials of the run without
# rules: Hebb's blocks are that table, with the rule column; beta = N is written as N.
run "${small[@]}" --seed 7 --rule hebb --rule exp --rule hebb
[ "$code" = 0 ] || fail "a run with rules ended with $code: $(cat "$work/err")"
[ "$(head -n 1 "$work/out")" = "$header,rule" ] || fail "header with rules: $(head -n 1 "$work/out")"
[ "$(cut -d, -f1,6 "$work/out" | tail -n +2 | tr '\n' ' ')" = \
    "1,hebb 3,hebb 5,hebb 1,exp:12 3,exp:12 5,exp:12 1,hebb 3,hebb 5,hebb " ] ||
    fail "blocks of rules: $(cat "$work/out")"
for block in 2 8; do
    [ "$(tail -n +$block "$work/out" | head -n 3 | cut -d, -f1-5)" = "$(tail -n +2 "$work/first")" ] ||
        fail "the block from line $block is not the table without rules: $(cat "$work/out")"
done
# A rule's block depends neither on the rules around it nor on the threads.
cp "$work/out" "$work/rules"
run "${small[@]}" --seed 7 --rule exp --threads 1
[ "$(tail -n +2 "$work/out")" = "$(sed -n 5,7p "$work/rules")" ] ||
    fail "exp alone: $(cat "$work/out")"

# Storkey's N^2 reals of a million neurons fit nowhere: a message, and the table so far.
run --columns 1000 --rows 1000 --patterns 1 --trials 1 --step-factor 0 --seed 1 \
    --rule hebb --rule storkey
[ "$code" = 1 ] || fail "Storkey on a million neurons ended with $code"
grep -qx 'ormasto-experiment: nicht genug Speicher für die Netze.' "$work/err" ||
    fail "Storkey on a million neurons: $(cat "$work/err")"
[ "$(head -n 1 "$work/out")" = "$header,rule" ] || fail "the table before Storkey's: $(cat "$work/out")"

run --help
[ "$code" = 0 ] && grep -q -- '--patterns' "$work/out" && grep -q -- '--rule' "$work/out" ||
    fail "--help"
run --version
[ "$code" = 0 ] && grep -qx 'ormasto-experiment [0-9.]*' "$work/out" || fail "--version"
# Every sub-command has --help and --version; the main help names all three.
for command in capacity phase basin; do
    run "$command" --version
    [ "$code" = 0 ] && grep -qx 'ormasto-experiment [0-9.]*' "$work/out" || fail "$command --version"
    run "$command" --help
    [ "$code" = 0 ] && grep -q -- '--step-factor' "$work/out" || fail "$command --help"
done
run --help
grep -q 'capacity|phase|basin' "$work/out" || fail "--help does not name basin: $(cat "$work/out")"

# Without --temperature the phase diagram runs T = 0 to 1.5 in steps of 0.1.
run phase "${small[@]}" --seed 7
[ "$(cut -d, -f3 "$work/out" | tail -n +2 | sort -un | tr '\n' ' ')" = \
    "0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1 1.1 1.2 1.3 1.4 1.5 " ] ||
    fail "the phase diagram's temperatures by default: $(cat "$work/out")"

# A negative step factor is refused by every sub-command with the one message.
for command in capacity phase basin; do
    run "$command" --step-factor -1 --seed 1
    [ "$code" = 2 ] && [ ! -s "$work/out" ] || fail "$command --step-factor -1: exit code $code"
    grep -q ': Der Schrittfaktor darf nicht negativ sein.$' "$work/err" ||
        fail "$command --step-factor -1: $(cat "$work/err")"
done

bad=(
    "--columns 0" "--columns x" "--columns 3.5" "--rows -1" "--rows 70000 --columns 70000"
    "--patterns 0:3:1" "--patterns 5:1:1" "--patterns 1:9:0" "--patterns 1:2:3:4"
    "--patterns 1::2" "--patterns a" "--noise 1.5" "--noise -0.1" "--noise nan" "--noise 0,1"
    "--trials 0" "--step-factor -1" "--seed -1" "--seed 18446744073709551616" "--threads -2"
    "--bogus" "surplus" "--columns"
)
# The messages say what is wrong, in German.
expect_message() {
    local message=$1
    shift
    run "$@"
    [ "$code" = 2 ] || fail "$*: exit code $code, not 2"
    grep -qF "ormasto-experiment: $message" "$work/err" || fail "$*: $(cat "$work/err")"
}
expect_message '--trials: es fehlt der Wert.' --trials
expect_message 'unbekannte Option "--bogus".' --bogus
expect_message '--help: diese Option nimmt keinen Wert.' --help=1
expect_message '--trials: "99999999999" liegt außerhalb des Bereichs von -2147483648 bis 2147483647.' \
    --trials 99999999999
expect_message '--seed: "-1" liegt außerhalb des Bereichs von 0 bis 18446744073709551615.' --seed -1
expect_message '--patterns: "3000000000" liegt außerhalb des Bereichs von -2147483648 bis 2147483647.' \
    --patterns 1:3000000000
expect_message '--columns: "x" ist keine Zahl.' --columns x
expect_message '--rule: es fehlt der Wert.' --rule

# Bad temperatures and update modes, for each sub-command.
while IFS='|' read -r command arguments message; do
    # shellcheck disable=SC2086
    expect_message "$message" $command "${small[@]}" --seed 7 $arguments
    [ ! -s "$work/out" ] || fail "$arguments: wrote to standard output"
done <<'TEMPERATURES'
|--temperature -1|--temperature: die Temperatur muss eine Zahl von mindestens 0 sein.
|--temperature nan|--temperature: die Temperatur muss eine Zahl von mindestens 0 sein.
|--temperature inf|--temperature: die Temperatur muss eine Zahl von mindestens 0 sein.
|--temperature x|--temperature: "x" ist keine Zahl.
|--temperature 0:1|--temperature: "0:1" ist keine Zahl.
|--update foo|--update: "foo" ist weder async noch sync.
|--update sync --temperature 0.5|Synchrone Schritte gibt es nur bei der Temperatur 0.
phase|--temperature 1:0|Die höchste Temperatur darf nicht kleiner als die niedrigste sein.
phase|--temperature 0:1:0|Die Schrittweite der Temperatur muss größer als 0 sein.
phase|--temperature 0:1:1e-300|Das Phasendiagramm hat zu viele Punkte.
phase|--temperature 0:1:2:3|--temperature: "0:1:2:3" hat nicht die Form VON:BIS:SCHRITT.
phase|--temperature 0::1|--temperature: "" ist keine Zahl.
phase|--temperature -1:1|--temperature: die Temperatur muss eine Zahl von mindestens 0 sein.
phase|--update sync --temperature 0:1|Synchrone Schritte gibt es nur bei der Temperatur 0.
phase|--trials 0|Es muss mindestens einen Versuch je Musterzahl geben.
phase|surplus|unerwartetes Argument "surplus".
TEMPERATURES

# Bad rules and parameters, each with its reason.
while IFS='|' read -r rule message; do
    expect_message "--rule: $message" "${small[@]}" --seed 7 --rule hebb --rule "$rule"
    [ ! -s "$work/out" ] || fail "--rule $rule: wrote to standard output"
done <<'RULES'
bogus|unbekannte Regel "bogus"; es gibt hebb, pseudoinverse, storkey, dense:N und exp[:BETA].
|unbekannte Regel ""; es gibt hebb, pseudoinverse, storkey, dense:N und exp[:BETA].
hebb:3|"hebb:3": die Regel hebb nimmt keinen Parameter.
storkey:1|"storkey:1": die Regel storkey nimmt keinen Parameter.
dense|"dense": es fehlt der Grad n (dense:N, N von 2 bis 10).
dense:1|"dense:1": der Grad n muss eine ganze Zahl von 2 bis 10 sein.
dense:11|"dense:11": der Grad n muss eine ganze Zahl von 2 bis 10 sein.
dense:x|"dense:x": der Grad n muss eine ganze Zahl von 2 bis 10 sein.
exp:|"exp:": es fehlt die Schärfe β (exp:BETA, BETA > 0).
exp:0|"exp:0": die Schärfe β muss eine Zahl größer als 0 sein.
exp:-1|"exp:-1": die Schärfe β muss eine Zahl größer als 0 sein.
exp:abc|"exp:abc": die Schärfe β muss eine Zahl größer als 0 sein.
RULES

# The basin experiment: one row per distance, the radius on standard error, the same table with
# any thread count; at P = 1 every distance below N/2 returns to the pattern, N/2 only half of
# the trials, and the pattern's inverse at N.
basin=(basin --columns 4 --rows 3 --patterns 1 --distances 0:12:2 --trials 6 --seed 7)
run "${basin[@]}"
[ "$code" = 0 ] || fail "a basin run ended with $code: $(cat "$work/err")"
[ "$(head -n 1 "$work/out")" = 'r,r/N,return_share,mean_overlap' ] ||
    fail "basin header: $(head -n 1 "$work/out")"
[ "$(cut -d, -f1 "$work/out" | tail -n +2 | tr '\n' ' ')" = "0 2 4 6 8 10 12 " ] ||
    fail "basin distances: $(cat "$work/out")"
[ "$(sed -n 2p "$work/out")" = 0,0,1,1 ] || fail "basin at r = 0: $(sed -n 2p "$work/out")"
[ "$(sed -n 8p "$work/out")" = 12,1,0,-1 ] || fail "basin at r = N: $(sed -n 8p "$work/out")"
[ "$(cat "$work/err")" = 'Einzugsradius: 4' ] || fail "basin radius: $(cat "$work/err")"
cp "$work/out" "$work/basin"
run "${basin[@]}" --threads 1
cmp -s "$work/out" "$work/basin" || fail "another basin table with one thread"
run "${basin[@]::${#basin[@]}-2}"
[ "$code" = 0 ] || fail "a basin run without seed ended with $code"
seed=$(sed -n 's/^Startwert: \([0-9]*\)$/\1/p' "$work/err")
[ -n "$seed" ] || fail "no basin seed told: $(cat "$work/err")"
cp "$work/out" "$work/clock"
run "${basin[@]}" --seed "$seed"
cmp -s "$work/out" "$work/clock" || fail "the told seed $seed gives another basin table"
run basin --help
[ "$code" = 0 ] || fail "basin --help ended with $code"
grep -q -- '--distances' "$work/out" || fail "basin --help: $(cat "$work/out")"
run "${basin[@]}" --rule pseudoinverse
[ "$code" = 0 ] || fail "a basin run by a rule ended with $code: $(cat "$work/err")"

# Bad basin arguments: exit code 2, a message, nothing on standard output.
expect_basin() {
    local message=$1
    shift
    run basin "$@"
    [ "$code" = 2 ] || fail "basin $*: exit code $code, not 2"
    [ ! -s "$work/out" ] || fail "basin $*: wrote to standard output"
    [ "$(head -n 1 "$work/err")" = "ormasto-experiment basin: $message" ] ||
        fail "basin $*: $(cat "$work/err")"
}
expect_basin 'Der größte Abstand darf nicht kleiner als der kleinste sein.' --distances 5:3 --seed 1
expect_basin 'Der kleinste Abstand darf nicht negativ sein.' --distances -1:3 --seed 1
expect_basin 'Der größte Abstand darf nicht größer als die Zahl der Neuronen sein.' \
    --columns 4 --rows 3 --distances 0:13 --seed 1
expect_basin 'Die Schrittweite des Abstands muss mindestens 1 sein.' --distances 0:4:0 --seed 1
expect_basin '--distances: "1:x" hat nicht die Form VON:BIS:SCHRITT.' --distances 1:x --seed 1
expect_basin 'Die Musterzahl muss mindestens 1 sein.' --patterns 0 --seed 1
expect_basin '--patterns: "1:3" ist keine Zahl.' --patterns 1:3 --seed 1
expect_basin 'Es muss mindestens einen Versuch je Abstand geben.' --trials 0 --seed 1
expect_basin '--rule: basin nimmt nur eine Regel.' --rule hebb --rule storkey --seed 1
expect_basin 'unbekannte Option "--noise".' --noise 0.1
expect_basin 'Die Musternummer liegt außerhalb der gespeicherten Muster.' --patterns 2 --pattern 2 --seed 1

# A basin run streams its rows as the others do: one stopped keeps its first rows.
"$program" basin --columns 60 --rows 60 --patterns 3 --distances 0:3600 --trials 50 --seed 5 \
    >"$work/stopped" 2>/dev/null &
sweep=$!
"$program" basin --columns 60 --rows 60 --patterns 3 --distances 0:1 --trials 50 --seed 5 \
    >"$work/first-rows" 2>/dev/null
for _ in $(seq 600); do
    [ "$(wc -l <"$work/stopped")" -ge 3 ] && break
    sleep 0.1
done
kill -0 "$sweep" 2>/dev/null || fail "the basin sweep of 3601 distances ended by itself"
kill "$sweep"
wait "$sweep" || true
[ "$(head -n 3 "$work/stopped")" = "$(cat "$work/first-rows")" ] ||
    fail "the rows of a stopped basin sweep: $(head -n 3 "$work/stopped")"
# From another pattern than 0, the same as the module's pattern keyword gives.
run basin --columns 4 --rows 3 --patterns 2 --pattern 1 --distances 0:2 --trials 4 --seed 7
[ "$code" = 0 ] && [ "$(sed -n 2p "$work/out")" = 0,0,1,1 ] || fail "basin from pattern 1: $(cat "$work/out" "$work/err")"

for arguments in "${bad[@]}"; do
    # shellcheck disable=SC2086
    run $arguments
    [ "$code" = 2 ] || fail "$arguments: exit code $code, not 2"
    [ ! -s "$work/out" ] || fail "$arguments: wrote to standard output"
    grep -q '^ormasto-experiment: ' "$work/err" || fail "$arguments: no message"
done

# Where the system gives fewer threads than asked for (here an address-space limit below their
# stacks), the threads started share the trials: the same table, and no abort. The sanitizers'
# runtime cannot live under such a limit.
if ! ldd "$program" | grep -q libasan; then
    for sub in capacity phase basin; do
        run "$sub" --seed 1 --patterns 2 --trials 40 --threads 1
        cp "$work/out" "$work/one"
        code=0
        prlimit --as=300000000 "$program" "$sub" --seed 1 --patterns 2 --trials 40 --threads 64 \
            >"$work/out" 2>"$work/err" </dev/null || code=$?
        [ "$code" = 0 ] || fail "$sub under an address-space limit ended with $code: $(cat "$work/err")"
        cmp -s "$work/one" "$work/out" || fail "$sub under an address-space limit gave another table"
    done
fi
echo "ok"
