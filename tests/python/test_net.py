# SPDX-License-Identifier: GPL-3.0-or-later
"""The network as a notebook uses it: arrays in and out, runs, rules, files and letters."""

import numpy as np
import pytest

import ormasto

COLUMNS, ROWS = 7, 5  # not square, so that a transposed array shows


def random_patterns(count, columns=COLUMNS, rows=ROWS, seed=0):
    return np.random.default_rng(seed).choice(np.array([-1, 1], dtype=np.int8), (count, rows, columns))


@pytest.fixture
def net():
    return ormasto.Net(COLUMNS, ROWS)


def test_a_new_network_is_all_minus_one_with_its_shape(net):
    assert (net.columns, net.rows, net.neurons) == (COLUMNS, ROWS, COLUMNS * ROWS)
    assert net.state.dtype == np.int8
    assert net.state.shape == (ROWS, COLUMNS)
    assert (net.state == -1).all()
    assert (net.thresholds == 0).all() and net.step_factor == 10 and net.pattern_count == 0


def test_element_y_x_is_neuron_x_plus_y_times_columns(net):
    flipped = net.distort(30, seed=4)
    assert len(flipped) == 11  # 30 % of 35 is 10.5, rounded away from zero
    rows, columns = np.nonzero(net.state == 1)
    assert sorted(columns + rows * COLUMNS) == sorted(flipped)


def test_the_state_read_is_a_copy_and_an_assignment_sets_every_neuron(net):
    pattern = random_patterns(1)[0]
    net.state = pattern
    assert (net.state == pattern).all()
    copy = net.state
    copy[0, 0] = -copy[0, 0]
    assert net.state[0, 0] == pattern[0, 0]
    net.state = pattern.astype(np.float64).tolist()
    assert (net.state == pattern).all()


@pytest.mark.parametrize(
    "value",
    [
        np.zeros((ROWS, COLUMNS)),
        np.full((ROWS, COLUMNS), 2),
        np.full((ROWS, COLUMNS), 0.999),
        np.full((ROWS, COLUMNS), np.nan),
        -np.ones((COLUMNS, ROWS)),
        -np.ones(COLUMNS * ROWS),
        -np.ones((1, ROWS, COLUMNS)),
    ],
    ids=["zeros", "two", "nearly-one", "nan", "transposed", "flat", "three-axes"],
)
def test_a_bad_state_raises_value_error_and_changes_nothing(net, value):
    before = random_patterns(1, seed=3)[0]
    net.state = before
    if value.ndim == 2 and value.shape == before.shape:
        value = value.copy()
        value[0, :] = before[0, :]  # only some neurons are bad
    with pytest.raises(ValueError):
        net.state = value
    assert (net.state == before).all()


def test_patterns_are_stored_recalled_and_replaced(net):
    patterns = random_patterns(3)
    net.set_patterns(patterns)
    assert net.patterns.shape == (3, ROWS, COLUMNS) and (net.patterns == patterns).all()
    net.recall_pattern(2)
    assert (net.state == patterns[2]).all()
    net.init_patterns(2)
    assert (net.patterns == -1).all() and net.pattern_count == 2
    net.state = patterns[0]
    net.store_pattern(1)
    assert (net.patterns[1] == patterns[0]).all() and (net.patterns[0] == -1).all()
    net.patterns = patterns[:1]
    assert (net.patterns == patterns[:1]).all()


@pytest.mark.parametrize("k", [-1, 3, 2**31 - 1])
def test_a_pattern_number_outside_the_patterns_raises_index_error(net, k):
    net.set_patterns(random_patterns(3))
    with pytest.raises(IndexError):
        net.recall_pattern(k)
    with pytest.raises(IndexError):
        net.store_pattern(k)


def test_bad_patterns_raise_value_error_and_keep_the_patterns_held(net):
    held = random_patterns(2)
    net.set_patterns(held)
    bad = random_patterns(3, seed=1).astype(np.int64)
    bad[2, 4, 6] = 0
    for value in (bad, random_patterns(2, columns=ROWS, rows=COLUMNS), held[0]):
        with pytest.raises(ValueError):
            net.set_patterns(value)
        assert (net.patterns == held).all()


@pytest.mark.parametrize(
    "rule, degree, beta",
    [
        ("hebb", 3, None),
        ("pseudoinverse", 3, None),
        ("storkey", 3, None),
        ("dense", 3, None),
        ("dense", 5, None),
        ("exp", 3, None),
        ("exp", 3, 40.0),
        ("dense:4", 3, None),
    ],
)
def test_every_rule_recalls_a_distorted_pattern(rule, degree, beta):
    net = ormasto.Net(20, 20)
    net.set_patterns(random_patterns(4, 20, 20, seed=9))
    net.learn(rule, degree=degree, beta=beta)
    net.recall_pattern(1)
    net.distort(10, seed=2)
    assert net.overlaps()[1] < net.neurons
    report = net.run_until_stable(seed=3)
    assert report["stable"] and net.stable() and net.unstable_count() == 0
    assert net.overlaps()[1] == net.neurons
    assert (net.state == net.patterns[1]).all()


@pytest.mark.parametrize(
    "rule, degree, beta",
    [("hopfield", 3, None), ("dense", 1, None), ("dense", 11, None), ("exp", 3, 0.0),
     ("exp", 3, -1.0), ("exp", 3, float("inf")), ("dense:x", 3, None)],
)
def test_a_rule_that_cannot_learn_raises_value_error_and_keeps_the_weights(net, rule, degree, beta):
    net.set_patterns(random_patterns(2))
    net.learn("pseudoinverse")
    with pytest.raises(ValueError):
        net.learn(rule, degree=degree, beta=beta)
    assert net.rule == "pseudoinverse"


def test_hebb_weights_are_the_patterns_products_over_n(net):
    patterns = random_patterns(3).reshape(3, -1).astype(np.float64)
    net.set_patterns(patterns.reshape(3, ROWS, COLUMNS))
    net.learn()
    expected = patterns.T @ patterns / net.neurons
    np.fill_diagonal(expected, 0)
    assert net.weights().shape == (net.neurons, net.neurons)
    assert (net.weights() == expected).all()


def test_the_energy_is_the_weights_and_thresholds_form(net):
    net.set_patterns(random_patterns(3))
    net.learn("storkey")
    net.thresholds = np.linspace(-0.5, 0.5, net.neurons).reshape(ROWS, COLUMNS)
    net.distort(40, seed=1)
    s = net.state.ravel().astype(np.float64)
    expected = -0.5 * s @ net.weights() @ s + net.thresholds.ravel() @ s
    assert net.energy() == pytest.approx(expected, rel=1e-12)
    assert net.analysis()["energy"] == net.energy()


def test_a_dense_memory_has_no_weights(net):
    net.set_patterns(random_patterns(2))
    net.learn("dense")
    with pytest.raises(ValueError):
        net.weights()


def test_the_analysis_matches_the_overlaps_with_the_patterns_held(net):
    patterns = random_patterns(3)
    net.set_patterns(patterns)
    net.learn()
    net.state = -patterns[2]
    analysis = net.analysis()
    expected = patterns.reshape(3, -1).astype(np.int64) @ net.state.ravel()
    assert (net.overlaps() == expected).all() and (analysis["overlaps"] == expected).all()
    assert analysis["overlaps"].dtype == np.int64
    assert analysis["distances"][2] == net.neurons and analysis["inverse_distances"][2] == 0
    assert (analysis["nearest"], analysis["nearest_inverse"]) == (2, True)
    assert analysis["stable"] == (analysis["unstable"] == 0) == net.stable()
    assert ormasto.Net(2, 2).analysis()["nearest"] is None


def test_thresholds_decide_against_the_field(net):
    net.set_patterns(random_patterns(2))
    net.learn()
    net.recall_pattern(0)
    assert net.stable()
    net.set_all_thresholds(10.0)
    assert net.unstable_count() == int((net.state == 1).sum())
    net.propagate(seed=1, steps=100 * net.neurons)
    assert (net.state == -1).all()
    with pytest.raises(ValueError):
        net.thresholds = np.zeros((COLUMNS, ROWS))
    assert (net.thresholds == 10).all()


def test_a_seeded_run_repeats_and_a_clock_seed_is_reported():
    def distorted():
        net = ormasto.Net(30, 30)
        net.set_patterns(random_patterns(12, 30, 30))
        net.learn()
        net.recall_pattern(0)
        net.distort(30, seed=5)
        return net

    first, second, third = distorted(), distorted(), distorted()
    report = first.propagate(seed=11)
    assert first.last_seed == 11
    assert report["updates"] == first.neurons * first.step_factor
    second.propagate(seed=11)
    assert (first.state == second.state).all()
    third.propagate()
    again = distorted()
    again.propagate(seed=third.last_seed)
    assert (third.state == again.state).all()


def test_steps_and_step_factor_bound_the_run(net):
    net.set_patterns(random_patterns(2))
    net.learn()
    net.step_factor = 3
    assert net.propagate(seed=1)["updates"] == 3 * net.neurons
    assert net.propagate(seed=1, steps=17)["updates"] == 17
    assert net.propagate(seed=1, steps=0) == {"updates": 0, "flips": 0}


def test_one_step_updates_the_neuron_it_names(net):
    net.set_patterns(random_patterns(1))
    net.learn()
    net.recall_pattern(0)
    target = net.state
    net.distort(20, seed=1)
    for seed in range(50):
        before = net.state
        step = net.step(seed)
        after = net.state
        changed = before != after
        assert step["changed"] == changed.any()
        if step["changed"]:
            assert np.argwhere(changed).tolist() == [[step["row"], step["column"]]]
            assert after[step["row"], step["column"]] == target[step["row"], step["column"]]


@pytest.mark.parametrize("temperature", [0.0, 0.3, 2.0])
def test_glauber_runs_repeat_with_their_seed(temperature):
    nets = []
    for _ in range(2):
        net = ormasto.Net(16, 16)
        net.set_patterns(random_patterns(3, 16, 16))
        net.learn()
        net.recall_pattern(0)
        net.distort(20, seed=1)
        net.propagate(seed=8, temperature=temperature)
        nets.append(net.state)
    assert (nets[0] == nets[1]).all()


@pytest.mark.parametrize(
    "kwargs", [{"temperature": -0.1}, {"temperature": float("nan")}, {"update": "both"},
               {"update": "sync", "temperature": 0.5}, {"update": "sync", "steps": -1}],
)
def test_a_run_that_cannot_be_made_raises_value_error_and_changes_nothing(net, kwargs):
    net.set_patterns(random_patterns(2))
    net.learn()
    net.distort(50, seed=1)
    before = net.state
    with pytest.raises(ValueError):
        net.propagate(seed=1, **kwargs)
    assert (net.state == before).all()


def test_synchronous_sweeps_end_in_a_fixed_point_or_a_two_cycle(net):
    net.set_patterns(random_patterns(2))
    net.learn()
    net.recall_pattern(0)
    assert net.propagate(update="sync") == {"sweeps": 0, "flips": 0, "end": "fixed_point"}
    net.state = net.patterns[1]
    net.distort(30, seed=2)
    before = net.state
    assert net.propagate(update="sync", steps=0)["sweeps"] == 0
    assert (net.state == before).all()
    report = net.propagate(update="sync")
    assert report["end"] in ("fixed_point", "two_cycle")
    assert net.stable() == (report["end"] == "fixed_point")


@pytest.mark.parametrize("columns, rows", [(0, 1), (1, 0), (-3, 4)])
def test_a_network_without_neurons_raises_value_error(columns, rows):
    with pytest.raises(ValueError):
        ormasto.Net(columns, rows)


def test_distort_refuses_a_share_outside_0_to_100(net):
    for percent in (-1, 100.5, float("nan")):
        with pytest.raises(ValueError):
            net.distort(percent, seed=1)
    assert (net.state == -1).all()
    assert len(net.distort(100, seed=1)) == net.neurons and (net.state == 1).all()


def test_a_saved_network_opens_as_it_was(tmp_path, net):
    net.set_patterns(random_patterns(3))
    net.learn("pseudoinverse")
    net.distort(25, seed=6)
    net.thresholds = np.arange(net.neurons, dtype=np.float64).reshape(ROWS, COLUMNS) / 7
    net.step_factor = 4
    path = tmp_path / "netz.ormasto"
    net.save(path)
    opened = ormasto.load(str(path))
    assert (opened.columns, opened.rows, opened.step_factor, opened.rule) == (COLUMNS, ROWS, 4, "pseudoinverse")
    assert (opened.state == net.state).all() and (opened.patterns == net.patterns).all()
    assert (opened.thresholds == net.thresholds).all()
    assert opened.energy() == net.energy()


def test_files_that_cannot_be_read_or_written_raise_os_error_in_german(tmp_path, net):
    with pytest.raises(OSError, match="„fehlt.ormasto“ lässt sich nicht öffnen"):
        ormasto.load(tmp_path / "fehlt.ormasto")
    damaged = tmp_path / "kaputt.ormasto"
    damaged.write_text("kein Netz\n")
    with pytest.raises(OSError, match="kaputt.ormasto"):
        ormasto.load(damaged)
    with pytest.raises(OSError):
        net.save(tmp_path / "kein-ordner" / "netz.ormasto")
    assert not (tmp_path / "kein-ordner").exists()


def test_letters_are_patterns_on_the_grid_as_the_window_draws_them():
    letters = ormasto.letters("I I", 9, 11)
    assert letters.shape == (3, 11, 9) and letters.dtype == np.int8
    assert set(np.unique(letters)) == {-1, 1}
    assert (letters[1] == -1).all()
    assert (letters[0] == letters[2]).all()
    # An upright bar: symmetric left to right, and inked in the middle column only among the
    # margins' columns.
    assert (letters[0] == letters[0][:, ::-1]).all()
    assert (letters[0][:, 0] == -1).all() and (letters[0][5, 4] == 1)
    net = ormasto.Net(9, 11)
    net.set_patterns(letters)
    assert (net.patterns == letters).all()


@pytest.mark.parametrize("text, columns, rows", [("", 5, 5), ("A", 2, 5), ("A", 5, 2), ("漢", 5, 5)])
def test_text_that_cannot_become_letters_raises_value_error(text, columns, rows):
    with pytest.raises(ValueError):
        ormasto.letters(text, columns, rows)


def test_every_function_has_a_docstring():
    names = [name for name in dir(ormasto) if not name.startswith("_")]
    members = [getattr(ormasto, name) for name in names]
    members += [getattr(ormasto.Net, name) for name in dir(ormasto.Net) if not name.startswith("_")]
    for member in members:
        assert (member.__doc__ or "").strip(), member


def test_a_run_updates_the_neurons_that_draws_names_in_order():
    net = ormasto.Net(12, 10)
    patterns = random_patterns(3, 12, 10, seed=4)
    net.set_patterns(patterns)
    net.learn()
    net.recall_pattern(0)
    net.distort(25, seed=7)
    s = net.state.ravel().astype(np.int64)
    flat = patterns.reshape(3, -1).astype(np.int64)
    w = flat.T @ flat
    np.fill_diagonal(w, 0)
    for i in ormasto.draws(21, net.neurons, 5 * net.neurons):
        h = w[i] @ s
        if h != 0:
            s[i] = 1 if h > 0 else -1
    net.propagate(seed=21, steps=5 * net.neurons)
    assert (net.state.ravel() == s).all()


def test_weights_that_do_not_fit_in_memory_raise_memory_error():
    net = ormasto.Net(1000, 1000)  # 10^12 weights, 8 TB
    with pytest.raises(MemoryError, match="1000000 x 1000000 weights take 7629394 MiB"):
        net.weights()


def test_a_network_refuses_other_calls_while_a_run_on_another_thread_works_on_it():
    import threading

    net = ormasto.Net(100, 100)
    net.set_patterns(random_patterns(5, 100, 100))
    net.learn()
    run = threading.Thread(target=net.propagate, kwargs={"seed": 1, "steps": 5 * 10**7})
    run.start()
    refused = False
    while run.is_alive() and not refused:
        try:
            net.state = -np.ones((100, 100))
        except RuntimeError:
            refused = True
    run.join()
    assert refused
    net.state = -np.ones((100, 100))
    assert (net.state == -1).all()
