// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/session/UndoHistory.h"

#include "model/Netz.h"
#include "model/Recording.h"
#include "ui/session/RunSummary.h"
#include "ui/session/Session.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ormasto {
namespace {

/* A history over a session of 4 x 4 neurons whose budget holds `states` states of that size. */
class History : public testing::Test {
protected:
    explicit History(int states = 1000)
        : history(
              session, [this] { return panels; }, nullptr, StateBytes() * states) {
        session.Replace(std::make_unique<Net>(4, 4), 10);
    }

    /* A state of this network that shares nothing. */
    static std::uint64_t StateBytes() {
        return UndoHistory::BytesOf(Net(4, 4)) + sizeof(WindowState);
    }

    /* A command named `name` that changes the network by `change` and says so. */
    void Step(const QString& name, const std::function<void(Net&)>& change) {
        history.Begin();
        change(session.Network());
        session.Changed();
        history.End(name);
    }
    /* The step that turns neuron i on. */
    void TurnOn(int i) {
        Step(QStringLiteral("Schritt %1").arg(i),
             [i](Net& net) { net.SetNeuron(net.IndexToX(i), net.IndexToY(i), 1); });
    }

    static std::string StateOf(const WindowState* state) {
        return state ? state->MakeNet()->StateText() : "none";
    }
    std::string Now() const { return session.Find()->StateText(); }

    Session session;
    QStringList panels{"a", "b", "c", "d", "e"};
    UndoHistory history;
};

TEST_F(History, MakesOneStepOfEachCommandThatChangesTheNetworkNamedWithoutItsDots) {
    history.Begin();
    history.End(QStringLiteral("Zeige Matrix"));
    EXPECT_EQ(history.Stack().count(), 0);

    const std::string start = Now();
    // A command inside another is part of it.
    history.Begin();
    TurnOn(3);
    TurnOn(5);
    history.End(QStringLiteral("Setze als Fundamentalmuster ..."));
    ASSERT_EQ(history.Stack().count(), 1);
    EXPECT_EQ(history.Stack().undoText(), "Setze als Fundamentalmuster");
    EXPECT_EQ(StateOf(history.UndoTarget()), start);

    // The step factor changes without a signal of the session.
    history.Begin();
    session.Network().SetStepFactor(4);
    history.End(QStringLiteral("Setze Propagierungsschrittzahl ..."));
    ASSERT_EQ(history.Stack().count(), 2);
    EXPECT_EQ(history.UndoTarget()->Content->GetStepFactor(), 10);
    EXPECT_EQ(history.UndoTarget()->Panels, panels);
}

TEST_F(History, StartsAStepFromAChangeMadeOutsideAnyCommand) {
    TurnOn(0);
    session.Network().SetNeuron(2, 0, 1);
    session.Changed();
    const std::string outside = Now();
    TurnOn(1);
    EXPECT_EQ(StateOf(history.UndoTarget()), outside);
}

TEST_F(History, UndoAndRedoMoveThroughTheStatesInTurn) {
    std::vector<std::string> states{Now()};
    for (int i = 0; i < 4; ++i) {
        TurnOn(i);
        states.push_back(Now());
    }
    for (int i = 4; i > 0; --i) {
        EXPECT_EQ(StateOf(history.UndoTarget()), states[i - 1]) << i;
        history.Undone();
    }
    EXPECT_EQ(history.UndoTarget(), nullptr);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(StateOf(history.RedoTarget()), states[i]) << i;
        history.Redone();
    }
    EXPECT_EQ(history.RedoTarget(), nullptr);
}

class SmallHistory : public History {
protected:
    SmallHistory() : History(5) {}
};

TEST_F(SmallHistory, DropsTheOldestStepsFirstToStayWithinItsBudget) {
    // Each step changes the step factor, so that no two states share their copy.
    const auto factor = [](const WindowState* state) { return state->Content->GetStepFactor(); };
    for (int i = 1; i <= 10; ++i) {
        Step(QStringLiteral("Schritt %1").arg(i), [i](Net& net) { net.SetStepFactor(i); });
        EXPECT_LE(history.HeldBytes(), StateBytes() * 5) << i;
    }
    // Five states: the last four steps and the one before them.
    ASSERT_EQ(history.Stack().count(), 4);
    EXPECT_EQ(history.Stack().undoText(), "Schritt 10");
    for (int i = 10; i > 6; --i) {
        EXPECT_EQ(factor(history.UndoTarget()), i - 1);
        history.Undone();
    }
    EXPECT_EQ(history.UndoTarget(), nullptr);
    EXPECT_TRUE(history.CutText().isEmpty());
    EXPECT_EQ(factor(history.RedoTarget()), 7);
}

TEST_F(SmallHistory, StatesThatDifferInTheNeuronsAloneShareTheRest) {
    std::vector<std::string> states{Now()};
    for (int i = 0; i < 16; ++i) {
        TurnOn(i);
        states.push_back(Now());
    }
    EXPECT_EQ(history.Stack().count(), 16);
    EXPECT_LE(history.HeldBytes(), StateBytes() * 5);
    const Net* rest = history.UndoTarget()->Content.get();
    for (int i = 16; i > 0; --i) {
        EXPECT_EQ(history.UndoTarget()->Content.get(), rest) << i;
        EXPECT_EQ(StateOf(history.UndoTarget()), states[i - 1]) << i;
        history.Undone();
    }
}

TEST_F(History, CountsTheRecordingsOfTheRunsItHoldsOnceEach) {
    // Each run's recording is as large as a hundred states or more: ten of them do not fit.
    std::shared_ptr<Recording> last;
    const auto run = [this, &last] {
        last = std::make_shared<Recording>(std::vector<int>(16, -1));
        for (std::int64_t u = 1; last->Bytes() < 100 * StateBytes(); ++u)
            last->Flip(u, static_cast<int>(u % 16));
        RunSummary summary;
        summary.Recorded = last;
        history.Begin();
        session.KeepRun(std::move(summary));
        history.End(QStringLiteral("Propagiere"));
    };
    run();
    const std::uint64_t first = history.HeldBytes();
    EXPECT_GE(first, last->Bytes());
    // The states after the run share its recording: a click adds only its own bytes.
    TurnOn(0);
    EXPECT_EQ(history.Stack().count(), 2);
    EXPECT_LT(history.HeldBytes(), first + StateBytes());
    for (int i = 0; i < 9; ++i) {
        run();
        EXPECT_LE(history.HeldBytes(), StateBytes() * 1000) << i;
    }
    EXPECT_LT(history.Stack().count(), 11);
    EXPECT_EQ(history.Stack().undoText(), "Propagiere");
}

TEST_F(SmallHistory, AStateBeyondItsBudgetCutsTheHistoryAndTheStepStaysDone) {
    QSignalSpy cut(&history, &UndoHistory::CutChanged);
    TurnOn(0);
    TurnOn(1);
    history.Begin();
    session.Replace(std::make_unique<Net>(40, 40), 5);
    history.End(QStringLiteral("Erstelle Hopfield Netz ..."));
    EXPECT_EQ(session.Find()->NeuronCount(), 1600);
    EXPECT_EQ(history.Stack().count(), 0);
    EXPECT_EQ(history.UndoTarget(), nullptr);
    EXPECT_EQ(cut.count(), 1);
    EXPECT_EQ(history.CutText(), "Vor „Erstelle Hopfield Netz“ lässt sich nichts rückgängig "
                                 "machen: Der Schritt war zu groß für den Verlauf.");

    // A command that changes nothing of the large network leaves the history as it is.
    history.Begin();
    history.End(QStringLiteral("Zeige Matrix"));
    EXPECT_EQ(cut.count(), 1);

    // Back to a size the history holds: it goes back to that step, not before it.
    history.Begin();
    session.Replace(std::make_unique<Net>(4, 4), 10);
    history.End(QStringLiteral("Erstelle Hopfield Netz ..."));
    EXPECT_EQ(history.Stack().count(), 0);
    TurnOn(2);
    ASSERT_EQ(history.Stack().count(), 1);
    EXPECT_EQ(history.UndoTarget()->Content->NeuronCount(), 16);
    EXPECT_EQ(history.UndoTarget()->MakeNet()->GetNeuron(2, 0), -1);
}

} // namespace
} // namespace ormasto
