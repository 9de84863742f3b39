// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/AnalysisWindow.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ormasto {
namespace {

// Checks the one-line German summary of the last run that AnalysisWindow::RunText builds from a
// RunSummary. Each RunCase pairs a summary with the full expected sentence, and the parameterised
// test compares the two, so wording, singular forms and the choice of ending are fixed together.
// RunText is called on the class itself, so no window has to be built.
struct RunCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
    // characters googletest accepts there.
    const char* name;
    RunSummary run;
    // Built from a UTF-8 literal, which matters for the umlaut in "Länge".
    QString text;
    // Googletest finds this through argument-dependent lookup and shows the case's name in its
    // output instead of a dump of the bytes.
    friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

class RunLine : public testing::TestWithParam<RunCase> {};

TEST_P(RunLine, SaysHowTheRunEnded) {
    EXPECT_EQ(AnalysisWindow::RunText(&GetParam().run), GetParam().text);
}

using Kind = RunSummary::Kind;
// Updates and SettledAfter differ in several cases to show which one is printed: {Propagate, 70,
// 3, 50, false, true} ends "abgebrochen nach 70 Schritten", whereas a settled {UntilStable, 600,
// 20, 432, true, false} says "stabil nach 432 Schritten". Synchronous runs leave the step count
// out and take the number of Takte from the value before SweepEnd, so 300 updates in 3 sweeps give
// "Fixpunkt nach 3 Takten". A cancelled synchronous run also carries SweepEnd::Neither, yet must
// read "abgebrochen", not "weder Fixpunkt noch Zyklus".
INSTANTIATE_TEST_SUITE_P(
    Runs, RunLine,
    testing::Values(
        RunCase{"Propagiere",
                {Kind::Propagate, 1000, 12, 400, false, false, {}},
                "Letzter Lauf (Propagiere): 1000 Schritte, 12 Umschaltungen"},
        RunCase{"PropagiereAbgebrochen",
                {Kind::Propagate, 70, 3, 50, false, true, {}},
                "Letzter Lauf (Propagiere): 70 Schritte, 3 Umschaltungen, abgebrochen nach 70 "
                "Schritten"},
        RunCase{"Stabil",
                {Kind::UntilStable, 600, 20, 432, true, false, {}},
                "Letzter Lauf (Propagiere bis stabil): 600 Schritte, 20 Umschaltungen, stabil "
                "nach 432 Schritten"},
        RunCase{"StabilVonAnfangAn",
                {Kind::UntilStable, 0, 0, 0, true, false, {}},
                "Letzter Lauf (Propagiere bis stabil): 0 Schritte, 0 Umschaltungen, stabil nach "
                "0 Schritten"},
        RunCase{"EinSchrittEineUmschaltung",
                {Kind::UntilStable, 1, 1, 1, true, false, {}},
                "Letzter Lauf (Propagiere bis stabil): 1 Schritt, 1 Umschaltung, stabil nach "
                "1 Schritt"},
        RunCase{"NichtStabil",
                {Kind::UntilStable, 100000, 99000, 100000, false, false, {}},
                "Letzter Lauf (Propagiere bis stabil): 100000 Schritte, 99000 Umschaltungen, "
                "nicht stabil nach 100000 Schritten"},
        RunCase{"BisStabilAbgebrochen",
                {Kind::UntilStable, 5000, 40, 4000, false, true, {}},
                "Letzter Lauf (Propagiere bis stabil): 5000 Schritte, 40 Umschaltungen, "
                "abgebrochen nach 5000 Schritten"},
        RunCase{"SynchronFixpunkt",
                {Kind::Synchronous, 300, 40, 0, true, false, {}, 3, SweepEnd::FixedPoint},
                "Letzter Lauf (Propagiere synchron): 40 Umschaltungen, Fixpunkt nach 3 Takten"},
        RunCase{"SynchronFixpunktSofort",
                {Kind::Synchronous, 0, 0, 0, true, false, {}, 0, SweepEnd::FixedPoint},
                "Letzter Lauf (Propagiere synchron): 0 Umschaltungen, Fixpunkt nach 0 Takten"},
        RunCase{"SynchronEinTakt",
                {Kind::Synchronous, 100, 1, 0, true, false, {}, 1, SweepEnd::FixedPoint},
                "Letzter Lauf (Propagiere synchron): 1 Umschaltung, Fixpunkt nach 1 Takt"},
        RunCase{"SynchronZyklus",
                {Kind::Synchronous, 4, 4, 0, false, false, {}, 2, SweepEnd::TwoCycle},
                "Letzter Lauf (Propagiere synchron): 4 Umschaltungen, Zyklus der Länge 2 nach 2 "
                "Takten"},
        RunCase{"SynchronWeder",
                {Kind::Synchronous, 2000, 2000, 0, false, false, {}, 1000, SweepEnd::Neither},
                "Letzter Lauf (Propagiere synchron): 2000 Umschaltungen, nach 1000 Takten weder "
                "Fixpunkt noch Zyklus"},
        RunCase{"SynchronAbgebrochen",
                {Kind::Synchronous, 70, 9, 0, false, true, {}, 7, SweepEnd::Neither},
                "Letzter Lauf (Propagiere synchron): 9 Umschaltungen, abgebrochen nach 7 "
                "Takten"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ormasto
