# SPDX-License-Identifier: GPL-3.0-or-later
"""The README's Python example: recall on a 100 x 100 network, then the capacity of two rules.

Usage: python3 docs/python-example.py [PICTURE.png]  (docs/python-capacity.png without one)
"""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np

import ormasto

picture = sys.argv[1] if len(sys.argv) > 1 else "docs/python-capacity.png"

net = ormasto.Net(100, 100)
rng = np.random.default_rng(1)
net.set_patterns(rng.choice([-1, 1], size=(5, 100, 100)))
net.learn("hebb")
net.recall_pattern(0)
net.distort(20, seed=2)
print("vorher: m_0 =", net.overlaps()[0])
report = net.propagate(seed=3)
print("nachher: m_0 =", net.overlaps()[0], "nach", report["updates"], "Schritten,",
      report["flips"], "umgeschaltet")

table = ormasto.capacity(20, 20, patterns=range(4, 321, 12), trials=20, seed=1,
                         rules=("hebb", "pseudoinverse"))
figure, axes = plt.subplots(figsize=(6, 3.5))
for rule in ("hebb", "pseudoinverse"):
    rows = table["rule"] == rule
    axes.plot(table["P/N"][rows], table["perfect_share"][rows], marker=".", label=rule)
axes.set_xlabel("P/N")
axes.set_ylabel("Anteil perfekter Erinnerungen")
axes.set_title("20 x 20 Neuronen, 10 % gestört, 20 Versuche je P")
axes.legend()
figure.tight_layout()
figure.savefig(picture, dpi=100)
print("Bild:", picture)
