// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "import/Letters.h"
#include "platform/Random.h"

#include <functional>
#include <string>
#include <vector>

namespace ormasto {
namespace {

// Runs the commands that replace a network's patterns with letters or random values, and checks
// both the new patterns and that nothing else has changed. Prepared sets up a network worth
// damaging, Take records the state before the command, and the snapshot afterwards is compared
// with it. The callbacks handed to Run answer the boxes a command opens, in the order they appear.
// Refused or cancelled commands must leave a snapshot equal to the first.
class PatternCommands : public CommandTest {
protected:
    /* A 10 x 10 network with two patterns, one of them stored from a state of its own, and
       that state shown. */
    void Prepared() {
        Create(10, 10, 10);
        Run("InitialisereFundamentalmuster1", {Type("2")});
        // Changes one cell before the state is stored, so pattern 1 differs from the state the
        // network started with. Pattern 1 exists only because two patterns were created above.
        ClickCell(3, 4);
        Run("SetzealsFundamentalmuster1", {Type("1")});
    }

    // Reads pattern k row by row, x running fastest, so cell (x, y) of ten columns stands at y *
    // 10 + x. LetterPatterns returns the same order, which lets the two be compared directly.
    // HighX and HighY are the last valid indices, not counts.
    std::vector<int> Pattern(int k) const {
        std::vector<int> values;
        for (int y = 0; y <= net()->HighY(); ++y)
            for (int x = 0; x <= net()->HighX(); ++x)
                values.push_back(net()->PatternValue(k, x, y));
        return values;
    }
};

TEST_F(PatternCommands, LettersReplaceThePatternsOnePerCharacter) {
    Prepared();
    const Snapshot before = Take();
    QString prompt;
    QString shown;
    // The two pointers receive the question and the text the input field held before typing.
    Run("BuchstabenalsMuster1", {Type("HIÄ ", &prompt, &shown)});
    EXPECT_EQ(prompt, "Welche Buchstaben sollen Fundamentalmuster werden? (ein Muster je Zeichen)");
    EXPECT_EQ(shown, "");
    // Four characters give the indices 0 to 3: the blank at the end is a pattern like the others
    // and is not trimmed.
    ASSERT_EQ(net()->PatternHigh(), 3);
    EXPECT_EQ(Panel(1), "Fund.Muster: 0 - 3");
    const auto expected = LetterPatterns(QStringLiteral("HIÄ "), 10, 10);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Pattern(k), expected[k]) << k;
    // The I: the middle columns, the margin left free.
    EXPECT_EQ(net()->PatternValue(1, 4, 5), 1);
    EXPECT_EQ(net()->PatternValue(1, 5, 8), 1);
    EXPECT_EQ(net()->PatternValue(1, 4, 0), -1);
    EXPECT_EQ(net()->PatternValue(1, 0, 5), -1);
    // Only the patterns and their panel change: not the state, the grid or the weights.
    Snapshot after = Take();
    // Has to come before the next lines, which overwrite the field and would hide that nothing had
    // changed.
    EXPECT_NE(after.patterns, before.patterns);
    // The parts that may change are set back to their old values, so that one comparison covers
    // all the rest.
    after.patterns = before.patterns;
    after.patternHigh = before.patternHigh;
    after.panels[1] = before.panels[1];
    EXPECT_EQ(after, before);
}

TEST_F(PatternCommands, RandomPatternsReplaceThePatternsAndLeaveTheApplicationsGenerator) {
    Prepared();
    // Notes the number that seed 7 gives first, then seeds again. If the command drew from the
    // same generator, the draw after it would give a later number.
    RandSeed(7);
    const int next = RandomRange(0, 1 << 30);
    RandSeed(7);
    QString prompt;
    QString shown;
    Run("Zufallsmuster1", {Type("6", &prompt, &shown)});
    EXPECT_EQ(RandomRange(0, 1 << 30), next);
    EXPECT_EQ(
        prompt,
        "Wie viele Zufallsmuster möchten Sie? (jedes Neuron mit Wahrscheinlichkeit 1/2 aktiv)");
    EXPECT_EQ(shown, "");
    ASSERT_EQ(net()->PatternHigh(), 5);
    EXPECT_EQ(Panel(1), "Fund.Muster: 0 - 5");
    int plus = 0;
    for (int k = 0; k < 6; ++k)
        for (int v : Pattern(k)) {
            ASSERT_TRUE(v == 1 || v == -1) << v;
            plus += v == 1;
        }
    // 600 fair draws: 6 sigma is about 73.
    EXPECT_NEAR(plus, 300, 74);
    // Two fair patterns of 100 neurons are equal with a chance of 1 in 2^100.
    EXPECT_NE(Pattern(0), Pattern(1));

    // Zero is a valid answer and removes all patterns. The highest index is then -1, which the
    // panel shows as it is.
    Run("Zufallsmuster1", {Type("0")});
    EXPECT_EQ(net()->PatternHigh(), -1);
    EXPECT_EQ(Panel(1), "Fund.Muster: 0 - -1");
}

// A command with an answer it must refuse, and the size of the grid it is run on.
struct Refusal {
    const char* name;
    const char* command;
    const char* answer;
    int columns; // 0: no network
    int rows;
};

class PatternRefusal : public PatternCommands, public testing::WithParamInterface<Refusal> {};

TEST_P(PatternRefusal, ShowsTheErrorReportAndChangesNothing) {
    const Refusal& r = GetParam();
    if (r.columns > 0) {
        Create(r.columns, r.rows, 10);
        Run("InitialisereFundamentalmuster1", {Type("1")});
        // Column 1 exists even in the narrowest grid of the table, which has two columns.
        ClickCell(1, 0);
        Run("SetzealsFundamentalmuster1", {Type("0")});
    }
    const Snapshot before = Take();
    // The question is answered first, and the error report must follow it.
    Run(r.command, {Type(r.answer), ExpectMessage(ErrorReport)});
    EXPECT_EQ(Take(), before);
}

// Letters are refused on two columns even with nine rows, so height does not make up for width.
// The largest int is a readable number and is refused for its size: times 10000 neurons it comes
// to about 2 * 10^13 values.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternRefusal,
    testing::Values(Refusal{"LettersWithoutANetwork", "BuchstabenalsMuster1", "A", 0, 0},
                    Refusal{"LettersOfAnEmptyText", "BuchstabenalsMuster1", "", 10, 10},
                    Refusal{"LettersOnTwoByTwo", "BuchstabenalsMuster1", "A", 2, 2},
                    Refusal{"LettersOnTwoColumns", "BuchstabenalsMuster1", "A", 2, 9},
                    Refusal{"RandomWithoutANetwork", "Zufallsmuster1", "3", 0, 0},
                    Refusal{"RandomOfNoNumber", "Zufallsmuster1", "x", 10, 10},
                    Refusal{"RandomOfNothing", "Zufallsmuster1", "", 10, 10},
                    Refusal{"RandomNegative", "Zufallsmuster1", "-1", 10, 10},
                    Refusal{"RandomBeyondTheMemory", "Zufallsmuster1", "2147483647", 100, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatternCommands, ALetterTheFontLacksIsNamedAndChangesNothing) {
    Prepared();
    const Snapshot before = Take();
    // The A is in the font, yet it must not be stored either: one missing character refuses the
    // whole text.
    Run("BuchstabenalsMuster1",
        {Type("A一"), ExpectMessage("Das Zeichen „一“ gibt es in der Schrift DejaVu Sans Bold "
                                    "nicht.")});
    EXPECT_EQ(Take(), before);
}

TEST_F(PatternCommands, CancellingTheQuestionChangesNothing) {
    Prepared();
    const Snapshot before = Take();
    for (const char* command : {"BuchstabenalsMuster1", "Zufallsmuster1"}) {
        // One callback only, as cancelling is expected to bring no error report.
        Run(command, {[](QWidget* box) { PressKey(box, Qt::Key_Escape); }});
        EXPECT_EQ(Take(), before) << command;
    }
}

} // namespace
} // namespace ormasto
