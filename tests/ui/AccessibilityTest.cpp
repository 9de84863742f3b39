// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Netz.h"
#include "ui/analysis/AnalysisWindow.h"
#include "ui/dialogs/ErstelleHopfieldNetz.h"
#include "ui/dialogs/SchwellwertSetzenGUI.h"
#include "ui/experiments/BasinDialog.h"
#include "ui/experiments/CapacityDialog.h"
#include "ui/experiments/PhaseDialog.h"

#include <QAccessible>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace ormasto {
namespace {

// Makes windows of the program one at a time and asks Qt's accessibility layer what a screen
// reader would learn of them. A case pairs a function that makes the window with the title
// expected; the test compares role and name with it. The window is made inside the test because a
// QWidget needs a running QApplication, which registering the cases does not.
struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    QString title;
    friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }
};

class WindowRoles : public testing::TestWithParam<WindowCase> {};

// A screen reader announces a window by its role and its title; Qt gives a top-level window
// made of a plain QWidget the role of a mere client area, which announces nothing.
TEST_P(WindowRoles, AnnounceAWindowNamedByItsTitle) {
    const std::unique_ptr<QWidget> window = GetParam().make();
    ASSERT_EQ(window->windowTitle(), GetParam().title);
    // Qt keeps the interface in its own cache, so it is not deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->role() == QAccessible::Window ||
                accessible->role() == QAccessible::Dialog)
        << accessible->role();
    EXPECT_EQ(accessible->text(QAccessible::Name), GetParam().title);
    // The answers must come from the window itself, not from an object standing in for it.
    EXPECT_EQ(accessible->object(), window.get());
}

INSTANTIATE_TEST_SUITE_P(
    Accessibility, WindowRoles,
    testing::Values(
        WindowCase{"Analysis", [] { return std::make_unique<AnalysisWindow>(nullptr); },
                   QStringLiteral("Analyse")},
        WindowCase{"Basin",
                   [] {
                       // Static, so that the lambda below can return its address without a capture
                       // and the network outlives the dialog.
                       static const Net net(3, 2);
                       return std::make_unique<BasinDialog>(
                           nullptr, net, [] { return &net; }, [](const std::exception_ptr&) {});
                   },
                   QStringLiteral("Einzugsbereich")},
        WindowCase{"Capacity", [] { return std::make_unique<CapacityDialog>(nullptr, 3, 2); },
                   QStringLiteral("Kapazitätsexperiment")},
        WindowCase{"Erstelle", [] { return std::make_unique<TErstelleHopfieldNetzGUI>(nullptr); },
                   QStringLiteral("Erstelle Hopfield Netz")},
        WindowCase{"Phase", [] { return std::make_unique<PhaseDialog>(nullptr, 3, 2); },
                   QStringLiteral("Phasendiagramm")},
        WindowCase{"Schwellwert", [] { return std::make_unique<TSchwellwertsetzen>(nullptr); },
                   QStringLiteral("Setze Schwellwert für ein Neuron")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ormasto
