# SPDX-License-Identifier: GPL-3.0-or-later
"""The experiments give ormasto-experiment's tables: the same arguments, the same bytes."""

import os
import subprocess

import numpy as np
import pytest

import ormasto


def experiment(*arguments):
    program = os.environ["ORMASTO_EXPERIMENT"]
    return subprocess.run([program, *arguments], check=True, capture_output=True, text=True).stdout


CAPACITY_CASES = [
    # keyword arguments of ormasto.capacity, and the same run on the command line
    # Without rules, as without --rule: no rule column.
    (dict(columns=5, rows=4, patterns=range(1, 8), trials=6, seed=3),
     ["--columns", "5", "--rows", "4", "--patterns", "1:7", "--trials", "6", "--seed", "3"]),
    (dict(columns=5, rows=4, patterns=range(1, 8), trials=6, seed=3, rules=("hebb",)),
     ["--columns", "5", "--rows", "4", "--patterns", "1:7", "--trials", "6", "--seed", "3",
      "--rule", "hebb"]),
    (dict(columns=6, rows=6, patterns=range(2, 13, 5), noise=0.25, trials=5, step_factor=4,
          seed=12345678901234567890, rules=()),
     ["--columns", "6", "--rows", "6", "--patterns", "2:12:5", "--noise", "0.25", "--trials", "5",
      "--step-factor", "4", "--seed", "12345678901234567890"]),
    (dict(columns=8, rows=5, patterns=range(1, 10, 2), trials=4, seed=5,
          rules=("hebb", "pseudoinverse", "storkey", "dense:3", "exp"), threads=1),
     ["--columns", "8", "--rows", "5", "--patterns", "1:9:2", "--trials", "4", "--seed", "5",
      "--rule", "hebb", "--rule", "pseudoinverse", "--rule", "storkey", "--rule", "dense:3",
      "--rule", "exp", "--threads", "1"]),
    (dict(columns=4, rows=4, patterns=3, trials=7, seed=2, temperature=0.4),
     ["--columns", "4", "--rows", "4", "--patterns", "3", "--trials", "7", "--seed", "2",
      "--temperature", "0.4"]),
    (dict(columns=7, rows=3, patterns=range(1, 6), trials=5, seed=9, update="sync", noise=0.3),
     ["--columns", "7", "--rows", "3", "--patterns", "1:5", "--trials", "5", "--seed", "9",
      "--update", "sync", "--noise", "0.3"]),
]


@pytest.mark.parametrize("kwargs, arguments", CAPACITY_CASES)
def test_the_capacity_table_is_ormasto_experiments_byte_for_byte(kwargs, arguments):
    table = ormasto.capacity(**kwargs)
    assert ormasto.csv(table) == experiment("capacity", *arguments)


def test_the_capacity_table_holds_numpy_columns_by_the_csvs_names():
    table = ormasto.capacity(5, 5, patterns=range(1, 6, 2), trials=3, rules=("hebb", "pseudoinverse"))
    assert list(table) == ["P", "P/N", "mean_overlap", "perfect_share", "mean_updates", "rule", "seed"]
    assert table["P"].tolist() == [1, 3, 5, 1, 3, 5]
    assert table["rule"].tolist() == ["hebb"] * 3 + ["pseudoinverse"] * 3
    assert (table["P/N"] == table["P"] / 25).all()
    for name in ("mean_overlap", "perfect_share"):
        assert table[name].dtype == np.float64 and ((-1 <= table[name]) & (table[name] <= 1)).all()
    assert table["seed"] == 1


def test_a_clock_seed_is_reported_and_repeats_the_table():
    table = ormasto.capacity(4, 4, patterns=range(1, 4), trials=5, seed=None)
    again = ormasto.capacity(4, 4, patterns=range(1, 4), trials=5, seed=table["seed"])
    assert ormasto.csv(table) == ormasto.csv(again)


PHASE_CASES = [
    (dict(columns=5, rows=4, patterns=range(1, 5), trials=4, seed=3, temperatures=(0, 0.6, 0.2)),
     ["--columns", "5", "--rows", "4", "--patterns", "1:4", "--trials", "4", "--seed", "3",
      "--temperature", "0:0.6:0.2"]),
    (dict(columns=5, rows=4, patterns=range(1, 5), trials=4, seed=3, rules=("hebb",)),
     ["--columns", "5", "--rows", "4", "--patterns", "1:4", "--trials", "4", "--seed", "3",
      "--rule", "hebb"]),
    (dict(columns=4, rows=4, patterns=range(2, 7, 2), trials=3, seed=8, rules=(),
          temperatures=(0.1, 0.3)),
     ["--columns", "4", "--rows", "4", "--patterns", "2:6:2", "--trials", "3", "--seed", "8",
      "--temperature", "0.1:0.3"]),
]


@pytest.mark.parametrize("kwargs, arguments", PHASE_CASES)
def test_the_phase_table_is_ormasto_experiments_byte_for_byte(kwargs, arguments):
    assert ormasto.csv(ormasto.phase(**kwargs)) == experiment("phase", *arguments)


BASIN_CASES = [
    (dict(columns=6, rows=5, patterns=2, distances=range(0, 13, 3), trials=6, seed=4),
     ["--columns", "6", "--rows", "5", "--patterns", "2", "--distances", "0:12:3", "--trials",
      "6", "--seed", "4"]),
    (dict(columns=5, rows=5, patterns=3, rule="pseudoinverse", distances=range(1, 8), trials=4,
          seed=6, step_factor=3),
     ["--columns", "5", "--rows", "5", "--patterns", "3", "--rule", "pseudoinverse",
      "--distances", "1:7", "--trials", "4", "--seed", "6", "--step-factor", "3"]),
]


@pytest.mark.parametrize("kwargs, arguments", BASIN_CASES)
def test_the_basin_table_and_radius_are_ormasto_experiments(kwargs, arguments):
    table = ormasto.basin(**kwargs)
    program = os.environ["ORMASTO_EXPERIMENT"]
    run = subprocess.run([program, "basin", *arguments], check=True, capture_output=True, text=True)
    assert ormasto.csv(table) == run.stdout
    assert f"Einzugsradius: {table['radius']}\n" in run.stderr


def test_the_basin_of_a_given_network_leaves_it_as_it_was():
    net = ormasto.Net(8, 8)
    net.set_patterns(np.random.default_rng(2).choice([-1, 1], (2, 8, 8)))
    net.learn()
    net.recall_pattern(1)
    state = net.state
    table = ormasto.basin(pattern=1, distances=range(0, 5), trials=5, net=net)
    assert table["return_share"][0] == 1 and table["radius"] >= 0
    assert (net.state == state).all()
    with pytest.raises(ValueError):
        ormasto.basin(pattern=2, net=net)


@pytest.mark.parametrize(
    "kwargs",
    [dict(columns=0), dict(patterns=range(0, 3)), dict(patterns=range(3, 1)),
     dict(patterns=range(5, 1, -1)), dict(noise=1.5), dict(noise=-0.1), dict(trials=0),
     dict(rules=("hopfield",)), dict(temperature=-1.0), dict(update="sync", temperature=0.5),
     dict(threads=-1), dict(update="parallel"), dict(step_factor=-1)],
)
def test_a_capacity_setup_that_cannot_run_raises_value_error(kwargs):
    arguments = dict(columns=4, rows=4, patterns=range(1, 3), trials=2) | kwargs
    with pytest.raises(ValueError):
        ormasto.capacity(**arguments)


@pytest.mark.parametrize(
    "patterns, counts",
    [(3, [3]), (range(2, 9, 3), [2, 5, 8]), (range(2, 10, 3), [2, 5, 8]), (range(4, 5), [4])],
)
def test_the_pattern_counts_are_the_ranges_values(patterns, counts):
    assert ormasto.capacity(4, 4, patterns=patterns, trials=1)["P"].tolist() == counts


@pytest.mark.parametrize(
    "patterns", [range(1, 2**31 + 1), range(2**31, 2**31 + 2), 2**31, 2**70, range(1, 2**70),
                 range(1, 5, 2**31), -(2**70)],
)
def test_pattern_counts_beyond_a_32_bit_int_raise_value_error(patterns):
    with pytest.raises(ValueError):
        ormasto.capacity(4, 4, patterns=patterns, trials=1)


def test_patterns_must_be_a_range_or_an_int():
    with pytest.raises(TypeError):
        ormasto.capacity(4, 4, patterns=[1, 2, 3], trials=2)


@pytest.mark.parametrize(
    "column, value",
    [("P", lambda v: v[:1]), ("mean_updates", lambda v: v[1:]), ("rule", lambda v: v[:1]),
     ("P/N", lambda v: ["x"] * len(v)), ("rule", lambda v: ["hopfield"] * len(v)),
     ("perfect_share", None)],
    ids=["short-P", "short-updates", "short-rule", "text-load", "unknown-rule", "missing"],
)
def test_a_table_that_is_no_capacity_table_is_refused(column, value):
    table = ormasto.capacity(4, 4, patterns=range(1, 3), trials=2, rules=("hebb",))
    if value is None:
        del table[column]
    else:
        table[column] = value(table[column])
    with pytest.raises(ValueError):
        ormasto.csv(table)
