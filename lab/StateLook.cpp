// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/StateLook.h"

#include "lab/Analysis.h"

#include <cstdint>
#include <vector>

namespace ormasto {

StateLook LookAt(const Net& net) {
    const std::int64_t n = net.NeuronCount();
    const std::vector<int> state = StateOf(net);
    StateLook look;
    look.Energy = net.Energy();
    std::int64_t nearest = n + 1;
    for (int k = 0; k <= net.PatternHigh(); ++k) {
        const std::int64_t m = PatternOverlap(net, k, state);
        const std::int64_t distance = (n - m) / 2;
        if (distance < nearest) {
            nearest = distance;
            look.Nearest = k;
            look.NearestInverse = false;
            look.Share = static_cast<double>(m) / static_cast<double>(n);
        }
        if (n - distance < nearest) {
            nearest = n - distance;
            look.Nearest = k;
            look.NearestInverse = true;
            look.Share = static_cast<double>(m) / static_cast<double>(n);
        }
    }
    return look;
}

} // namespace ormasto
