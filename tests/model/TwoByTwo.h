// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Netz.h"

namespace ormasto {

/* The 2 x 2 grid of the learning example (neurons 0 (0,0), 1 (1,0), 2 (0,1), 3 (1,1)):
   pattern 0 has row 0 active, pattern 1 column 0; the weights are learned from both and the
   state is left at pattern 1. */
inline Net TwoByTwoLearned() {
    Net net(2, 2);
    net.InitPatterns(2);
    net.ToggleNeuron(1, 1);
    net.ToggleNeuron(2, 1);
    net.StorePattern(0);
    net.ToggleNeuron(2, 1);
    net.ToggleNeuron(1, 2);
    net.StorePattern(1);
    net.LearnWeights();
    return net;
}

} // namespace ormasto
