// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StartSeed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace ormasto {
namespace {

// Checks how a start seed is read from text and from the environment variable named by
// SeedVariable. ParseSeed gets a table of texts and a null pointer, and an empty optional stands
// for no seed. SeedFromEnvironment is tried with a valid, an invalid and an unset variable, in
// that order.
struct SeedCase {
    std::string Text;
    std::optional<std::uint64_t> Seed;
};

class ParseSeedTest : public testing::TestWithParam<SeedCase> {};

TEST_P(ParseSeedTest, ReadsOnlyAPlainDecimalInRange) {
    EXPECT_EQ(ParseSeed(GetParam().Text.c_str()), GetParam().Seed) << GetParam().Text;
}

// Leading zeros are fine, but signs and blanks are not. 18446744073709551615 is the largest 64-bit
// value, and one more gives no seed.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseSeedTest,
    testing::Values(SeedCase{"0", 0}, SeedCase{"1", 1}, SeedCase{"007", 7},
                    SeedCase{"18446744073709551615", UINT64_C(18446744073709551615)},
                    SeedCase{"18446744073709551616", std::nullopt},
                    SeedCase{"99999999999999999999", std::nullopt}, SeedCase{"", std::nullopt},
                    SeedCase{"-1", std::nullopt}, SeedCase{"+1", std::nullopt},
                    SeedCase{" 1", std::nullopt}, SeedCase{"1 ", std::nullopt},
                    SeedCase{"1,5", std::nullopt}, SeedCase{"0x10", std::nullopt},
                    SeedCase{"abc", std::nullopt}));

TEST(ParseSeed, NoTextNoSeed) {
    EXPECT_EQ(ParseSeed(nullptr), std::nullopt);
}

TEST(SeedFromEnvironment, FollowsTheVariable) {
    // The final 1 makes setenv overwrite a value already present.
    setenv(SeedVariable, "12345", 1);
    EXPECT_EQ(SeedFromEnvironment(), std::uint64_t{12345});
    setenv(SeedVariable, "zwölf", 1);
    EXPECT_EQ(SeedFromEnvironment(), std::nullopt);
    unsetenv(SeedVariable);
    EXPECT_EQ(SeedFromEnvironment(), std::nullopt);
}

} // namespace
} // namespace ormasto
