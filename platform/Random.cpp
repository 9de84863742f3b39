// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Random.h"

#include <chrono>
#include <random>
#include <stdexcept>

namespace ormasto {

namespace {

constexpr std::uint64_t FixedSeed = 0x4f524d4153544f31ULL;

std::mt19937_64& Generator() {
    static std::mt19937_64 generator(FixedSeed);
    return generator;
}

} // namespace

void Randomize() {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count() ^
                     std::chrono::steady_clock::now().time_since_epoch().count();
    Generator().seed(static_cast<std::uint64_t>(now));
}

void RandSeed(std::uint64_t seed) {
    Generator().seed(seed);
}

int RandomRange(int from, int to) {
    if (from >= to)
        throw std::invalid_argument("RandomRange: empty range");
    std::uniform_int_distribution<int> distribution(from, to - 1);
    return distribution(Generator());
}

} // namespace ormasto
