// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <random>

namespace ormasto {

/* The application's one pseudo-random generator. It starts from the same fixed state at every
   program start; only Randomize and RandSeed change its state besides drawing. */

/* Reseeds the generator from the clock. */
void Randomize();

/* Sets the generator's state, so that a sequence of draws can be repeated. */
void RandSeed(std::uint64_t seed);

/* A whole number from `from` to `to - 1`, every value equally likely; requires from < to. */
int RandomRange(int from, int to);

/* A generator of its own, apart from the application's: for commands and experiments that must
   not change which neurons "Ein Schritt" visits. Its draws depend on the seed alone, the same
   with every compiler and standard library (the bounded draw is written out, not left to
   std::uniform_int_distribution, whose algorithm the standard leaves open). */
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : Engine(seed), First(seed) {}
    /* Seeded from the clock; Seed() tells the seed, so that the draws can be repeated. */
    static SeededRandom FromClock();
    /* A seed of its own for every (seed, a, b), for example a trial b of a series a: mixing
       all three bits well, so that neighbouring arguments give unrelated draws. */
    static std::uint64_t Derive(std::uint64_t seed, std::uint64_t a, std::uint64_t b);

    std::uint64_t Seed() const { return First; }
    /* 64 random bits. */
    std::uint64_t Bits() { return Engine(); }
    /* A whole number in 0..n-1, every value equally likely; requires n >= 1. */
    int Below(int n);

private:
    std::mt19937_64 Engine;
    std::uint64_t First;
};

} // namespace ormasto
