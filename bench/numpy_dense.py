# SPDX-License-Identifier: GPL-3.0-or-later
"""The dense associative memories as plain numpy writes them, on the draws that DenseBench
wrote: one neuron at a time, the overlaps m kept and a = m - t s formed over all patterns.
Arguments: the input file, the output file, the number of runs. Prints the median seconds of a
run for the polynomial memory (n = 3) and the exponential one (beta = N), one a line, and
writes the final states (int8, polynomial then exponential) to the output file."""
import statistics
import sys
import time

import numpy as np


def polynomial(xi, start, order, theta):
    s = start.copy()
    m = xi @ s
    for i in order:
        t = xi[:, i]
        a = m - t * s[i]
        k = np.sum(t * ((a + 1) ** 3 - (a - 1) ** 3))
        d = k - theta
        new = 1 if d > 0 else -1 if d < 0 else s[i]
        if new != s[i]:
            m += 2 * new * t
            s[i] = new
    return s


def exponential(xi, start, order, beta):
    n = xi.shape[1]
    s = start.copy()
    m = xi @ s
    for i in order:
        t = xi[:, i]
        x = beta * (m - t * s[i] - n) / n
        top = np.max(x)
        total = np.sum(t * np.exp(x - top))
        new = 1 if total > 0 else -1 if total < 0 else s[i]
        if new != s[i]:
            m += 2 * new * t
            s[i] = new
    return s


def main():
    source, target = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    header = np.fromfile(source, dtype=np.int64, count=3)
    n, p, steps = (int(v) for v in header)
    body = np.fromfile(source, dtype=np.int8, offset=24, count=p * n + n)
    xi = body[: p * n].reshape(p, n).astype(np.int64)
    start = body[p * n :].astype(np.int64)
    order = np.fromfile(source, dtype=np.int32, offset=24 + p * n + n, count=steps)
    finals = []
    for rule in (lambda: polynomial(xi, start, order, 0), lambda: exponential(xi, start, order, n)):
        times = []
        for _ in range(runs):
            began = time.perf_counter()
            final = rule()
            times.append(time.perf_counter() - began)
        finals.append(final.astype(np.int8))
        print(statistics.median(times))
    np.concatenate(finals).tofile(target)


main()
