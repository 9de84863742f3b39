# SPDX-License-Identifier: GPL-3.0-or-later
"""Discrete Hopfield networks: Ormasto's engine with numpy arrays.

Neuron i = x + y * columns is element [y, x] of every array of shape (rows, columns).
"""

import os
from typing import Any, Dict, Iterable, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

PathLike = Union[str, os.PathLike]
Table = Dict[str, Any]

class Net:
    """A Hopfield network of columns x rows neurons, every neuron -1, every weight and
    threshold 0, step factor 10."""

    def __init__(self, columns: int, rows: int) -> None:
        """ValueError for a side below 1, MemoryError where the network does not fit."""
    @property
    def columns(self) -> int: ...
    @property
    def rows(self) -> int: ...
    @property
    def neurons(self) -> int:
        """N = columns * rows."""
    @property
    def pattern_count(self) -> int: ...
    @property
    def last_seed(self) -> Optional[int]:
        """The seed of the last run, distortion or step that drew; None before the first."""
    @property
    def state(self) -> npt.NDArray[np.int8]:
        """The neurons, shape (rows, columns), a copy; assigning sets every neuron (each +1 or
        -1, else ValueError and nothing changes)."""
    @state.setter
    def state(self, value: npt.ArrayLike) -> None: ...
    @property
    def patterns(self) -> npt.NDArray[np.int8]:
        """The patterns held now, shape (P, rows, columns), a copy; assigning is set_patterns."""
    @patterns.setter
    def patterns(self, value: npt.ArrayLike) -> None: ...
    def init_patterns(self, p: int) -> None:
        """Discards every pattern and holds p new ones, every value -1."""
    def store_pattern(self, k: int) -> None:
        """Stores the state as pattern k; IndexError outside 0..P-1."""
    def recall_pattern(self, k: int) -> None:
        """Sets the state to pattern k; IndexError outside 0..P-1."""
    def set_patterns(self, patterns: npt.ArrayLike) -> None:
        """Replaces every pattern by an array of shape (P, rows, columns) of +1 and -1."""
    @property
    def thresholds(self) -> npt.NDArray[np.float64]:
        """Every neuron's threshold, shape (rows, columns), a copy; assigning sets them."""
    @thresholds.setter
    def thresholds(self, value: npt.ArrayLike) -> None: ...
    def set_all_thresholds(self, t: float) -> None: ...
    @property
    def step_factor(self) -> int:
        """A run makes step_factor * N random updates."""
    @step_factor.setter
    def step_factor(self, value: int) -> None: ...
    def learn(self, rule: str = "hebb", degree: int = 3, beta: Optional[float] = None) -> None:
        """Learns from the patterns held now: "hebb", "pseudoinverse", "storkey", "dense"
        (degree 2..10) or "exp" (sharpness beta > 0, None for N)."""
    @property
    def rule(self) -> Optional[str]:
        """The learned rule's code, None for explicit weights."""
    def propagate(
        self,
        seed: Optional[int] = None,
        steps: Optional[int] = None,
        temperature: float = 0.0,
        update: str = "async",
    ) -> Dict[str, Any]:
        """async: {"updates", "flips"}; sync: {"sweeps", "flips", "end"}. Ctrl+C raises
        KeyboardInterrupt, the updates made kept."""
    def step(self, seed: Optional[int] = None) -> Dict[str, Any]:
        """One update of a drawn neuron: {"row", "column", "changed"}."""
    def run_until_stable(
        self, seed: Optional[int] = None, cap: Optional[int] = None
    ) -> Dict[str, Any]:
        """{"updates", "flips", "settled_after", "stable"}."""
    def overlaps(self) -> npt.NDArray[np.int64]:
        """m_k for every pattern held now."""
    def energy(self) -> float: ...
    def unstable_count(self) -> int: ...
    def stable(self) -> bool: ...
    def analysis(self) -> Dict[str, Any]:
        """{"energy", "overlaps", "shares", "distances", "inverse_distances", "nearest",
        "nearest_inverse", "unstable", "stable"}."""
    def distort(self, percent: float, seed: Optional[int] = None) -> npt.NDArray[np.int32]:
        """Flips round(percent * N / 100) distinct neurons; returns their indexes."""
    def weights(self) -> npt.NDArray[np.float64]:
        """N x N; ValueError for a dense memory, MemoryError where they do not fit."""
    def save(self, path: PathLike) -> None:
        """An .ormasto file, written atomically; OSError with the window's message."""

def load(path: PathLike) -> Net:
    """The network of an .ormasto file; OSError with the window's message."""

def letters(text: str, columns: int, rows: int) -> npt.NDArray[np.int8]:
    """One pattern a character, shape (characters, rows, columns), as the window draws them."""

def capacity(
    columns: int = 20,
    rows: int = 20,
    patterns: Union[range, int] = range(1, 101),
    noise: float = 0.1,
    trials: int = 50,
    step_factor: int = 10,
    seed: Optional[int] = 1,
    rules: Sequence[str] = (),
    temperature: float = 0.0,
    threads: int = 0,
    update: str = "async",
) -> Table:
    """"P", "P/N", "mean_overlap", "perfect_share", "mean_updates", "rule" (where rules are
    given) as numpy arrays, and "seed"."""

def phase(
    columns: int = 20,
    rows: int = 20,
    patterns: Union[range, int] = range(1, 101),
    noise: float = 0.1,
    trials: int = 50,
    step_factor: int = 10,
    seed: Optional[int] = 1,
    rules: Sequence[str] = (),
    temperatures: Sequence[float] = (0.0, 1.5, 0.1),
    threads: int = 0,
    update: str = "async",
) -> Table:
    """"P", "P/N", "T", "mean_overlap", "rule" (where rules are given), and "seed"."""

def basin(
    columns: int = 20,
    rows: int = 20,
    patterns: int = 1,
    rule: str = "hebb",
    pattern: int = 0,
    distances: Union[range, int] = 0,
    trials: int = 50,
    step_factor: int = 10,
    seed: Optional[int] = 1,
    threads: int = 0,
    net: Optional[Net] = None,
) -> Table:
    """"r", "r/N", "return_share", "mean_overlap" as numpy arrays, "radius" and "seed"."""

def csv(table: Table) -> str:
    """The table as CSV, exactly as ormasto-experiment writes it."""

def draws(seed: int, n: int, count: int) -> npt.NDArray[np.int32]:
    """The neurons that propagate(seed) at temperature 0 updates on n neurons, in order."""
