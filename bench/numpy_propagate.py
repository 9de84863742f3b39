# SPDX-License-Identifier: GPL-3.0-or-later
"""The asynchronous Hopfield run as Python libraries write it: h = W[i] @ s, one neuron at a
time, W the full symmetric matrix of float64. Prints the median seconds of a run."""
import statistics
import sys
import time

import numpy as np


def main():
    side = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    n = side * side
    rng = np.random.default_rng(1)
    patterns = rng.choice([-1.0, 1.0], size=(5, n))
    w = (patterns.T @ patterns) / n
    np.fill_diagonal(w, 0.0)
    theta = np.zeros(n)
    start = patterns[0].copy()
    flipped = rng.permutation(n)[: n // 5]
    start[flipped] = -start[flipped]

    times = []
    for run in range(runs):
        s = start.copy()
        order = np.random.default_rng(run).integers(0, n, size=10 * n)
        began = time.perf_counter()
        for i in order:
            d = w[i] @ s - theta[i]
            if d > 0:
                s[i] = 1.0
            elif d < 0:
                s[i] = -1.0
        times.append(time.perf_counter() - began)
    print(statistics.median(times))


main()
