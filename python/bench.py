# SPDX-License-Identifier: GPL-3.0-or-later
"""The module's speed: Net.propagate against a plain numpy run of the same Hebb network on the
same draws (100 x 100, P = 5, step factor 10, 20 % flipped), and the cost of the call against
the same run timed in C++. Prints the figures; the final states must agree.

Usage: python3 python/bench.py CALL_BENCH [RUNS]  (with the module on PYTHONPATH)
"""

import os
import subprocess
import sys
import tempfile
import time

import numpy as np

import ormasto

SIDE, PATTERNS, SEED = 100, 5, 7
ROUNDS = 7


def numpy_run(patterns, start, order):
    """The asynchronous run as numpy users write it, h = W[i] @ s one neuron at a time; W holds
    the integer Hebb sums as float64, so that h is exact and a tie keeps the neuron."""
    w = patterns.T @ patterns
    np.fill_diagonal(w, 0.0)
    s = start.copy()
    for i in order:
        h = w[i] @ s
        if h > 0:
            s[i] = 1.0
        elif h < 0:
            s[i] = -1.0
    return s


def main():
    call_bench = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    net = ormasto.Net(SIDE, SIDE)
    net.set_patterns(np.random.default_rng(1).choice([-1, 1], (PATTERNS, SIDE, SIDE)))
    net.learn("hebb")
    net.recall_pattern(0)
    net.distort(20, seed=2)
    start = net.state
    n = net.neurons
    order = ormasto.draws(SEED, n, net.step_factor * n)

    patterns = net.patterns.reshape(PATTERNS, n).astype(np.float64)
    began = time.perf_counter()
    expected = numpy_run(patterns, start.ravel().astype(np.float64), order)
    numpy_seconds = time.perf_counter() - began

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bench.ormasto")
        net.save(path)
        # In alternating rounds, so that a load that comes and goes on the machine meets both.
        module, cpp = [], []
        for _ in range(ROUNDS):
            for _ in range(runs):
                net.state = start
                began = time.perf_counter()
                net.propagate(seed=SEED)
                module.append(time.perf_counter() - began)
            cpp.append(float(subprocess.run([call_bench, path, str(SEED), str(runs)], check=True,
                                            capture_output=True, text=True).stdout))
    if not (net.state.ravel() == expected).all():
        sys.exit("the module's run and numpy's ended in different states")
    single = []
    for _ in range(1000):
        began = time.perf_counter()
        net.propagate(seed=SEED, steps=1)
        single.append(time.perf_counter() - began)
    module_seconds = min(module)
    cpp_seconds = min(cpp)
    runs *= ROUNDS

    print(f"numpy, one run:            {numpy_seconds * 1e3:10.3f} ms")
    print(f"Net.propagate from Python: {module_seconds * 1e3:10.3f} ms (best of {runs})")
    print(f"the same run in C++:       {cpp_seconds * 1e3:10.3f} ms (best of {runs})")
    print(f"a call of one update:      {min(single) * 1e6:10.1f} µs (the call's own cost)")
    print(f"Net.propagate against numpy: x {numpy_seconds / module_seconds:.0f} (goal >= x 100)")
    print(f"the call's overhead against C++: {(module_seconds / cpp_seconds - 1) * 100:+.1f} % "
          "(goal within 10 %)")
    # The difference of two timings on a busy machine swings with its load; the cost of a call
    # that makes one update is the module's own share of every call, whatever the load.
    print(f"the call's own cost against the run: {min(single) / cpp_seconds * 100:.2f} %")


main()
