# SPDX-License-Identifier: GPL-3.0-or-later
"""Ctrl+C stops long work with KeyboardInterrupt and leaves the network usable.

The signal comes from a timer thread, which can only run while the call has let the GIL go;
the work asked for would take far longer than any test may, so only the stop ends it."""

import os
import signal
import threading

import numpy as np
import pytest

import ormasto


def recalling_net():
    net = ormasto.Net(200, 200)
    net.set_patterns(np.random.default_rng(1).choice([-1, 1], (5, 200, 200)))
    net.learn()
    net.recall_pattern(0)
    net.distort(20, seed=1)
    return net


ENDLESS = {
    "async": lambda net: net.propagate(seed=1, steps=10**15),
    "glauber": lambda net: net.propagate(seed=1, steps=10**15, temperature=0.5),
    "capacity": lambda net: ormasto.capacity(60, 60, trials=10**6, threads=1),
    "phase": lambda net: ormasto.phase(60, 60, trials=10**6, threads=1),
    "basin": lambda net: ormasto.basin(net=net, distances=range(0, 40001, 100), trials=10**6),
}


@pytest.mark.parametrize("work", ENDLESS.values(), ids=ENDLESS.keys())
def test_long_work_stops_on_ctrl_c(work):
    net = recalling_net()
    timer = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            work(net)
    finally:
        timer.join()
    assert set(np.unique(net.state)) <= {-1, 1}
    assert net.propagate(seed=2, steps=100)["updates"] == 100
