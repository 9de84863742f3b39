# SPDX-License-Identifier: GPL-3.0-or-later
"""Every parameter of every experiment, as the module and ormasto-experiment take it: the same
values accepted with byte-for-byte the same table, the same values refused with the same German
message."""

import os
import re
import subprocess

import pytest

import ormasto

BASE = {
    "capacity": (dict(columns=4, rows=3, patterns=range(1, 4), trials=2, seed=3),
                 ["--columns", "4", "--rows", "3", "--patterns", "1:3", "--trials", "2",
                  "--seed", "3"]),
    "phase": (dict(columns=4, rows=3, patterns=range(1, 4), trials=2, seed=3,
                   temperatures=(0, 0.2, 0.1)),
              ["--columns", "4", "--rows", "3", "--patterns", "1:3", "--trials", "2", "--seed",
               "3", "--temperature", "0:0.2:0.1"]),
    "basin": (dict(columns=4, rows=3, patterns=2, distances=range(0, 5), trials=3, seed=2),
              ["--columns", "4", "--rows", "3", "--patterns", "2", "--distances", "0:4",
               "--trials", "3", "--seed", "2"]),
}

# experiment, keywords, options; the message where the value is refused, None where accepted
CASES = [
    ("capacity", dict(columns=5), ["--columns", "5"], None),
    ("capacity", dict(columns=0), ["--columns", "0"], "Die Spaltenzahl muss mindestens 1 sein."),
    ("capacity", dict(rows=-1), ["--rows", "-1"], "Die Zeilenzahl muss mindestens 1 sein."),
    ("capacity", dict(patterns=range(1, 6, 2)), ["--patterns", "1:5:2"], None),
    ("capacity", dict(patterns=range(0, 3)), ["--patterns", "0:2"],
     "Die kleinste Musterzahl muss mindestens 1 sein."),
    ("capacity", dict(noise=0.25), ["--noise", "0.25"], None),
    ("capacity", dict(noise=1.5), ["--noise", "1.5"],
     "Der Anteil gestörter Neuronen muss zwischen 0 und 100 % liegen."),
    ("capacity", dict(noise=-0.1), ["--noise", "-0.1"],
     "Der Anteil gestörter Neuronen muss zwischen 0 und 100 % liegen."),
    ("capacity", dict(trials=3), ["--trials", "3"], None),
    ("capacity", dict(trials=0), ["--trials", "0"],
     "Es muss mindestens einen Versuch je Musterzahl geben."),
    ("capacity", dict(step_factor=0), ["--step-factor", "0"], None),
    ("capacity", dict(step_factor=-1), ["--step-factor", "-1"],
     "Der Schrittfaktor darf nicht negativ sein."),
    ("capacity", dict(seed=12345678901234567890), ["--seed", "12345678901234567890"], None),
    ("capacity", dict(threads=1), ["--threads", "1"], None),
    ("capacity", dict(threads=-1), ["--threads", "-1"],
     "Die Zahl der Threads darf nicht negativ sein."),
    ("capacity", dict(rules=("hebb", "storkey")), ["--rule", "hebb", "--rule", "storkey"], None),
    ("capacity", dict(rules=("dense:1",)), ["--rule", "dense:1"],
     '"dense:1": der Grad n muss eine ganze Zahl von 2 bis 10 sein.'),
    ("capacity", dict(temperature=0.4), ["--temperature", "0.4"], None),
    ("capacity", dict(temperature=-1.0), ["--temperature", "-1"],
     "Die Temperatur muss eine Zahl von mindestens 0 sein."),
    ("capacity", dict(update="sync"), ["--update", "sync"], None),
    ("capacity", dict(update="parallel"), ["--update", "parallel"],
     '"parallel" ist weder async noch sync.'),
    ("capacity", dict(update="sync", temperature=0.5), ["--update", "sync", "--temperature", "0.5"],
     "Synchrone Schritte gibt es nur bei der Temperatur 0."),
    ("phase", dict(patterns=range(2, 4)), ["--patterns", "2:3"], None),
    ("phase", dict(patterns=range(0, 3)), ["--patterns", "0:2"],
     "Die kleinste Musterzahl muss mindestens 1 sein."),
    ("phase", dict(temperatures=(0.1, 0.3)), ["--temperature", "0.1:0.3"], None),
    ("phase", dict(temperatures=(0.5,)), ["--temperature", "0.5"], None),
    ("phase", dict(temperatures=(1, 0)), ["--temperature", "1:0"],
     "Die höchste Temperatur darf nicht kleiner als die niedrigste sein."),
    ("phase", dict(temperatures=(0, 1, 0)), ["--temperature", "0:1:0"],
     "Die Schrittweite der Temperatur muss größer als 0 sein."),
    ("phase", dict(temperatures=(-1, 1)), ["--temperature", "-1:1"],
     "Die Temperatur muss eine Zahl von mindestens 0 sein."),
    ("phase", dict(noise=2.0), ["--noise", "2"],
     "Der Anteil gestörter Neuronen muss zwischen 0 und 100 % liegen."),
    ("phase", dict(trials=0), ["--trials", "0"],
     "Es muss mindestens einen Versuch je Musterzahl geben."),
    ("phase", dict(step_factor=-1), ["--step-factor", "-1"],
     "Der Schrittfaktor darf nicht negativ sein."),
    ("phase", dict(rules=("exp",)), ["--rule", "exp"], None),
    ("phase", dict(threads=-1), ["--threads", "-1"], "Die Zahl der Threads darf nicht negativ sein."),
    ("phase", dict(update="sync"), ["--update", "sync"],
     "Synchrone Schritte gibt es nur bei der Temperatur 0."),
    ("phase", dict(update="sync", temperatures=(0,)), ["--update", "sync", "--temperature", "0"],
     None),
    ("basin", dict(columns=5), ["--columns", "5"], None),
    ("basin", dict(columns=0), ["--columns", "0"], "Die Spaltenzahl muss mindestens 1 sein."),
    ("basin", dict(rows=0), ["--rows", "0"], "Die Zeilenzahl muss mindestens 1 sein."),
    ("basin", dict(patterns=3), ["--patterns", "3"], None),
    ("basin", dict(patterns=0), ["--patterns", "0"], "Die Musterzahl muss mindestens 1 sein."),
    ("basin", dict(rule="pseudoinverse"), ["--rule", "pseudoinverse"], None),
    ("basin", dict(rule="bogus"), ["--rule", "bogus"],
     'unbekannte Regel "bogus"; es gibt hebb, pseudoinverse, storkey, dense:N und exp[:BETA].'),
    ("basin", dict(pattern=1), ["--pattern", "1"], None),
    ("basin", dict(pattern=2), ["--pattern", "2"],
     "Die Musternummer liegt außerhalb der gespeicherten Muster."),
    ("basin", dict(pattern=-1), ["--pattern", "-1"],
     "Die Musternummer liegt außerhalb der gespeicherten Muster."),
    ("basin", dict(distances=range(0, 13, 3)), ["--distances", "0:12:3"], None),
    ("basin", dict(distances=4), ["--distances", "4"], None),
    ("basin", dict(distances=-1), ["--distances", "-1"],
     "Der kleinste Abstand darf nicht negativ sein."),
    ("basin", dict(distances=range(0, 14)), ["--distances", "0:13"],
     "Der größte Abstand darf nicht größer als die Zahl der Neuronen sein."),
    ("basin", dict(trials=0), ["--trials", "0"], "Es muss mindestens einen Versuch je Abstand geben."),
    ("basin", dict(step_factor=3), ["--step-factor", "3"], None),
    ("basin", dict(step_factor=-1), ["--step-factor", "-1"],
     "Der Schrittfaktor darf nicht negativ sein."),
    ("basin", dict(threads=-2), ["--threads", "-2"], "Die Zahl der Threads darf nicht negativ sein."),
]


def command_line(name, options):
    program = os.environ["ORMASTO_EXPERIMENT"]
    return subprocess.run([program, name, *options], capture_output=True, text=True)


def sentence(text):
    """A reason as a sentence: the command line writes it after the option it names."""
    return text[:1].upper() + text[1:]


def message(run):
    """The command line's reason, without its program name and the option it names."""
    first = run.stderr.splitlines()[0]
    return sentence(re.sub(r"^ormasto-experiment( basin)?: (--[a-z-]+: )?", "", first))


@pytest.mark.parametrize("name, keywords, options, refused", CASES,
                         ids=[f"{c[0]}-{'-'.join(c[2])}" for c in CASES])
def test_the_module_and_the_command_line_agree(name, keywords, options, refused):
    base_keywords, base_options = BASE[name]
    run = command_line(name, base_options + options)
    function = getattr(ormasto, name)
    if refused is None:
        assert run.returncode == 0, run.stderr
        assert ormasto.csv(function(**(base_keywords | keywords))) == run.stdout
    else:
        assert run.returncode == 2 and run.stdout == ""
        with pytest.raises(ValueError) as error:
            function(**(base_keywords | keywords))
        assert sentence(str(error.value)) == sentence(refused)
        assert message(run) == sentence(refused)


@pytest.mark.parametrize("name", ["capacity", "phase", "basin"])
def test_the_default_tables_are_the_same(name):
    """All defaults but the seed and a grid small enough to run."""
    keywords = dict(columns=3, rows=3, trials=2, seed=4)
    options = ["--columns", "3", "--rows", "3", "--trials", "2", "--seed", "4"]
    if name != "basin":
        keywords["patterns"] = range(1, 4)
        options += ["--patterns", "1:3"]
    run = command_line(name, options)
    assert run.returncode == 0, run.stderr
    assert ormasto.csv(getattr(ormasto, name)(**keywords)) == run.stdout
