// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/session/Session.h"
#include "model/Netz.h"
#include "ui/session/RunSummary.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace ormasto {
namespace {

// Exercises a Session as the holder of the current network, its field size and the summary of its
// last run. Signal spies watch the session from the start of every test, so each test checks both
// the stored values and which signals were sent on the way.
class SessionTest : public testing::Test {
protected:
    // Declared before the spies because they connect to it as they are constructed, in member
    // order.
    Session session;
    QSignalSpy replaced{&session, &Session::NetworkReplaced};
    QSignalSpy changed{&session, &Session::StateChanged};
    QSignalSpy kept{&session, &Session::RunKept};

    // The counts are totals since the fixture was built, not since the previous call.
    void ExpectSignals(int replacedCount, int changedCount, int keptCount) const {
        EXPECT_EQ(replaced.count(), replacedCount);
        EXPECT_EQ(changed.count(), changedCount);
        EXPECT_EQ(kept.count(), keptCount);
    }
};

TEST_F(SessionTest, HasNoNetworkAtStart) {
    EXPECT_EQ(session.Find(), nullptr);
    // Find() reports a missing network as null, whereas Network() throws.
    EXPECT_THROW(session.Network(), std::logic_error);
    EXPECT_EQ(session.FieldSize(), 0);
    EXPECT_EQ(session.LastRun(), nullptr);
    ExpectSignals(0, 0, 0);
}

TEST_F(SessionTest, ANewNetworkTakesItsFieldSizeAndLeavesTheLastRunBehind) {
    session.Replace(std::make_unique<Net>(3, 2), 50);
    session.KeepRun({RunSummary::Kind::Propagate, 60, 1, 0, false, false, {}});
    ASSERT_NE(session.LastRun(), nullptr);
    EXPECT_EQ(session.LastRun()->Updates, 60);
    ExpectSignals(1, 0, 1);

    auto other = std::make_unique<Net>(4, 4);
    // Taken before the move, which leaves the unique_ptr empty; it then proves that the session
    // holds this very object and no copy.
    const Net* expected = other.get();
    session.Replace(std::move(other), -3);
    EXPECT_EQ(session.Find(), expected);
    EXPECT_EQ(&session.Network(), expected);
    // A negative field size comes back unaltered, neither clamped nor rejected.
    EXPECT_EQ(session.FieldSize(), -3);
    EXPECT_EQ(session.LastRun(), nullptr);
    // Dropping the old run sends no RunKept, so that count stays at 1.
    ExpectSignals(2, 0, 1);
}

TEST_F(SessionTest, TellsAChangeAndKeepsTheNetworkAndItsRun) {
    session.Replace(std::make_unique<Net>(2, 2), 10);
    session.KeepRun({RunSummary::Kind::UntilStable, 8, 2, 5, true, false, {}});
    const Net* net = session.Find();
    session.Network().SetNeuron(1, 1, 1);
    // Changed() announces the edit made directly on the network; the run kept before it survives.
    session.Changed();
    EXPECT_EQ(session.Find(), net);
    ASSERT_NE(session.LastRun(), nullptr);
    EXPECT_EQ(session.LastRun()->SettledAfter, 5);
    EXPECT_EQ(session.FieldSize(), 10);
    ExpectSignals(1, 1, 1);
}

TEST_F(SessionTest, ARestoredNetworkComesBackWithItsRunOrWithout) {
    session.Replace(std::make_unique<Net>(2, 2), 10);
    session.KeepRun({RunSummary::Kind::Propagate, 40, 3, 0, false, false, {}});
    session.Restore(std::make_unique<Net>(3, 3), 20,
                    std::make_unique<RunSummary>(
                        RunSummary{RunSummary::Kind::UntilStable, 9, 2, 7, true, false, {}}));
    EXPECT_EQ(session.Find()->NeuronCount(), 9);
    EXPECT_EQ(session.FieldSize(), 20);
    ASSERT_NE(session.LastRun(), nullptr);
    EXPECT_EQ(session.LastRun()->SettledAfter, 7);
    // Restoring counts as a replacement, but the run that comes with it is not announced through
    // RunKept.
    ExpectSignals(2, 0, 1);

    // A null run clears the one restored before.
    session.Restore(std::make_unique<Net>(2, 2), 10, nullptr);
    EXPECT_EQ(session.LastRun(), nullptr);
    ExpectSignals(3, 0, 1);
}

} // namespace
} // namespace ormasto
