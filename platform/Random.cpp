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

std::uint64_t ClockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count() ^
                     std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(now);
}

/* The finaliser of SplitMix64: a bijection on 64 bits in which every input bit moves about
   half of the output bits. */
std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

void Randomize() {
    Generator().seed(ClockSeed());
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

SeededRandom SeededRandom::FromClock() {
    return SeededRandom(Mix(ClockSeed()));
}

std::uint64_t SeededRandom::Derive(std::uint64_t seed, std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t golden = 0x9e3779b97f4a7c15ULL;
    return Mix(Mix(Mix(seed + golden) + a + golden) + b + golden);
}

int SeededRandom::Below(int n) {
    if (n < 1)
        throw std::invalid_argument("SeededRandom: empty range");
    // Rejecting the draws at or above the largest multiple of n below 2^64 leaves every
    // remainder equally likely.
    const auto range = static_cast<std::uint64_t>(n);
    const std::uint64_t limit = std::uint64_t(0) - (std::uint64_t(0) - range) % range;
    for (;;) {
        const std::uint64_t bits = Engine();
        if (limit == 0 || bits < limit)
            return static_cast<int>(bits % range);
    }
}

} // namespace ormasto
