// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "platform/StartSeed.h"

#include <cstdlib>
#include <vector>

namespace ormasto {
namespace {

/* The added commands' draws at a start of the program with ORMASTO_SEED set (or not). */
class SeededCommands : public CommandTest {
protected:
    void TearDown() override {
        unsetenv(SeedVariable);
        CommandTest::TearDown();
    }

    /* A program started anew, a 10 x 10 network, "Zufallsmuster ..." of three patterns and a
       state distorted by half: every pattern value and the state. */
    std::vector<int> DrawsOfAStart(const char* seed) {
        if (seed)
            setenv(SeedVariable, seed, 1);
        else
            unsetenv(SeedVariable);
        window = std::make_unique<TZOLTEGUI>();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        Create(10, 10, 10);
        Run("Zufallsmuster1", {Type("3")});
        Run("Zustandstren1", {Type("50")});
        std::vector<int> values;
        for (int k = 0; k <= net()->PatternHigh(); ++k)
            for (int y = 0; y <= net()->HighY(); ++y)
                for (int x = 0; x <= net()->HighX(); ++x)
                    values.push_back(net()->PatternValue(k, x, y));
        for (int y = 0; y <= net()->HighY(); ++y)
            for (int x = 0; x <= net()->HighX(); ++x)
                values.push_back(net()->GetNeuron(x, y));
        return values;
    }
};

TEST_F(SeededCommands, TheSameSeedDrawsTheSameAtEveryStart) {
    const std::vector<int> first = DrawsOfAStart("2026");
    ASSERT_EQ(first.size(), 400u);
    EXPECT_EQ(DrawsOfAStart("2026"), first);
    EXPECT_NE(DrawsOfAStart("2027"), first);
}

TEST_F(SeededCommands, WithoutAValidSeedTheClockSeeds) {
    // Two clock seeds alike would be a chance of 2^-64; 400 draws alike as good as none.
    for (const char* seed : {static_cast<const char*>(nullptr), "", "zwölf", "-3"}) {
        const std::vector<int> first = DrawsOfAStart(seed);
        EXPECT_NE(DrawsOfAStart(seed), first) << (seed ? seed : "unset");
    }
}

} // namespace
} // namespace ormasto
