// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/WeightMatrix.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ormasto {

/* Told every local field h as it is applied to neuron i, in the order of the updates. */
using FieldObserver = std::function<void(int i, double h)>;

/* Draws a neuron index in 0..n-1. An empty one draws from the application's generator
   (RandomRange(0, n)), exactly as RandomStep does. */
using NeuronDraw = std::function<int(int n)>;

/* Told after every applied update of neuron i, whose state was `before` and now stands in the
   neurons; the run stops when it returns false. */
using AfterUpdate = std::function<bool(int i, int before)>;

/* The neurons as updates read and write them. */
struct Neurons {
    std::vector<int>& State;
    std::vector<double>& Values; // State as doubles, the factors of every sum
    const std::vector<double>& Thresholds;
    const FieldObserver& Observer;

    /* Sets neuron i from the sign of h - threshold, a tie keeping it; true when it changed. */
    bool Apply(int i, double h);
};

/* h of neuron i: the sum over j = 0..N-1, in this order, of s(j) * w(i, j). */
double FieldOf(const WeightMatrix& weights, const std::vector<double>& values, int i);

/* `steps` updates of neurons drawn one by one by `draw`, on up to `threads` threads, every applied
   h exactly the sum that FieldOf gives for the state at that update. The neurons are drawn
   ahead of their updates, up to eight a thread. Returns the updates applied: fewer than `steps`
   where `after` stopped the run. A draw outside 0..N-1 throws std::out_of_range once the updates
   drawn before it are applied. */
std::int64_t RunUpdates(const WeightMatrix& weights, Neurons& neurons, std::int64_t steps,
                        int threads, const NeuronDraw& draw, const AfterUpdate& after);

} // namespace ormasto
