// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <stdexcept>
#include <vector>

namespace ormasto {
namespace {

// Checks the generator shared by the whole program, reached through RandSeed and RandomRange, and
// SeededRandom, whose objects carry their own state. For both, draws must stay below an exclusive
// upper bound and spread evenly over the range. Tests of the shared generator seed it first,
// because its state outlives a test. The last test mixes the two and shows that drawing from one
// leaves the other's sequence as it was.
TEST(Random, SameSeedSameDraws) {
    RandSeed(42);
    std::vector<int> first;
    for (int n = 0; n < 100; ++n)
        first.push_back(RandomRange(0, 1000));
    RandSeed(42);
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(RandomRange(0, 1000), first[n]);
}

TEST(Random, DrawsCoverTheRangeAndStayInIt) {
    RandSeed(7);
    std::array<int, 9> counts{};
    for (int n = 0; n < 9000; ++n) {
        const int v = RandomRange(0, 9);
        // ASSERT ends the test here, before a value outside 0 to 8 could index the array.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 9);
        ++counts[v];
    }
    // About 1000 draws per value are expected, and the fixed seed makes the counts repeatable.
    for (int c : counts)
        EXPECT_GT(c, 800);
    // The upper bound is excluded, so (5, 6) leaves only 5 and (3, 3) leaves nothing to draw.
    EXPECT_EQ(RandomRange(5, 6), 5);
    EXPECT_THROW(RandomRange(3, 3), std::invalid_argument);
}

// Written down once: a seed must give these draws with every compiler and library.
TEST(SeededRandom, DrawsTheSameOnEveryMachine) {
    SeededRandom random(1);
    std::vector<int> draws;
    for (int n = 0; n < 6; ++n)
        draws.push_back(random.Below(1000));
    EXPECT_EQ(draws, (std::vector<int>{528, 462, 930, 246, 384, 409}));
    EXPECT_EQ(SeededRandom::Derive(1, 2, 3), 7702586659592502839ULL);
    // Seed still gives the starting value after six draws.
    EXPECT_EQ(random.Seed(), 1u);
}

TEST(SeededRandom, DrawsCoverTheRangeAndStayInIt) {
    SeededRandom random(3);
    std::array<int, 7> counts{};
    for (int n = 0; n < 7000; ++n) {
        const int v = random.Below(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        ++counts[v];
    }
    for (int c : counts)
        EXPECT_GT(c, 850);
    EXPECT_EQ(random.Below(1), 0);
    for (int n = 0; n < 100; ++n) {
        const int v = random.Below(2147483647);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 2147483647);
    }
    EXPECT_THROW(random.Below(0), std::invalid_argument);
    EXPECT_THROW(random.Below(-5), std::invalid_argument);
}

TEST(SeededRandom, DerivedSeedsDifferForNeighbouringArguments) {
    std::set<std::uint64_t> seeds;
    for (std::uint64_t seed = 0; seed < 4; ++seed)
        for (std::uint64_t a = 0; a < 20; ++a)
            for (std::uint64_t b = 0; b < 20; ++b)
                seeds.insert(SeededRandom::Derive(seed, a, b));
    // The set drops duplicates, so 1600 entries mean no two argument triples collided.
    EXPECT_EQ(seeds.size(), 4u * 20 * 20);
    EXPECT_NE(SeededRandom::Derive(1, 2, 3), SeededRandom::Derive(1, 3, 2));
}

TEST(SeededRandom, LeavesTheApplicationsGeneratorAlone) {
    RandSeed(5);
    const int first = RandomRange(0, 1 << 30);
    // The same seed again: only SeededRandom draws before the final check, which must repeat the
    // first value.
    RandSeed(5);
    SeededRandom own(5);
    for (int n = 0; n < 100; ++n)
        own.Below(10);
    SeededRandom::FromClock().Bits();
    EXPECT_EQ(RandomRange(0, 1 << 30), first);
}

} // namespace
} // namespace ormasto
