# SPDX-License-Identifier: GPL-3.0-or-later
"""The pseudo-inverse and Storkey rules as Python libraries write them: the full N x N matrix
of float64 learnt with numpy, then h = W[i] @ s one neuron at a time. Reads the workload that
ormasto-rule-bench writes (int32: rule 0 pseudo-inverse or 1 Storkey, N, P, steps, the patterns,
the start state, the draws) and prints the seconds of learning and of the run, then, where there
was a run, the state after it as + and -."""
import sys
import time

import numpy as np


def learn_pseudo_inverse(xi):
    n = xi.shape[1]
    c = xi @ xi.T / n
    w = xi.T @ np.linalg.pinv(c, hermitian=True) @ xi / n
    np.fill_diagonal(w, 0.0)
    return w


def learn_storkey(xi):
    n = xi.shape[1]
    w = np.zeros((n, n))
    for x in xi:
        h = w @ x
        w = w + (2.0 * w + np.outer(x, x) - np.outer(x, h) - np.outer(h, x)) / n
        np.fill_diagonal(w, 0.0)
    return w


def main():
    data = np.fromfile(sys.argv[1], dtype=np.int32)
    rule, n, p, steps = (int(v) for v in data[:4])
    at = 4
    xi = data[at : at + p * n].reshape(p, n).astype(np.float64)
    at += p * n
    s = data[at : at + n].astype(np.float64)
    at += n
    draws = data[at : at + steps]

    began = time.perf_counter()
    w = learn_pseudo_inverse(xi) if rule == 0 else learn_storkey(xi)
    learn = time.perf_counter() - began

    began = time.perf_counter()
    for i in draws:
        d = w[i] @ s
        if d > 0:
            s[i] = 1.0
        elif d < 0:
            s[i] = -1.0
    run = time.perf_counter() - began
    print(learn, run)
    if steps > 0:
        print("".join("+" if v > 0 else "-" for v in s))


main()
