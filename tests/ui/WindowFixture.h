// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "import/ImageGUI.h"
#include "model/Netz.h"
#include "platform/Memory.h"
#include "ui/mainwindow/QIVRA.h"
#include "ui/session/Session.h"
#include "ui/widgets/GridImage.h"

#include "tests/ui/ModalDriver.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ormasto {

inline constexpr QRgb White = 0xffffffffu;
inline constexpr QRgb Blue = 0xff0000ffu;
inline constexpr QRgb Black = 0xff000000u;

inline const QString ErrorReport =
    "Es ist ein Fehler aufgetreten: Haben Sie ein Netz initialisiert? Haben Sie *danach* "
    "Fundamentalmuster initialisiert?";

/* What the window keeps to itself and the tests must see or set. */
struct WindowAccess {
    static int FieldSize(const TZOLTEGUI& window) { return window.Current->FieldSize(); }
    static void SetRunDraw(TZOLTEGUI& window, NeuronDraw draw) { window.RunDraw = std::move(draw); }
    static Net* CurrentNet(const TZOLTEGUI& window) { return window.Current->Find(); }
    static TImageForm1& SetPictureForm(TZOLTEGUI& window, std::unique_ptr<TImageForm1> form) {
        window.PictureForm = std::move(form);
        return *window.PictureForm;
    }
};

/* A side that stands for SideBeyondMemory() in a table of cases: the memory is measured when the
   case runs, not when the table is made. */
inline constexpr int BeyondMemory = -1000000;

/* The side of a square grid whose network alone, 20 bytes a neuron, needs twice the memory
   there is now (so that memory freed elsewhere meanwhile does not make it fit), drawn at field
   size 0 so that the grid surface needs none; beyond 32 bits where even the largest network
   would fit. */
inline int SideBeyondMemory() {
    const double neurons = 2 * static_cast<double>(AvailableMemory()) / 20;
    return static_cast<int>(std::min(46341.0, std::ceil(std::sqrt(neurons))));
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        // Every test starts as the program's first start does.
        QSettings(QStringLiteral("Ormasto"), QStringLiteral("Ormasto")).clear();
        window = std::make_unique<TZOLTEGUI>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        image = window->findChild<GridImage*>("Image");
        ASSERT_NE(image, nullptr);
    }

    void TearDown() override { window.reset(); }

    void Make(int x, int y, int fs) { window->MakeNet(x, y, fs); }

    Net* net() const { return WindowAccess::CurrentNet(*window); }
    QString Panel(int i) const {
        return window->findChild<QLabel*>(QString("Panel%1").arg(i))->text();
    }
    QAction* Action(const char* name) const { return window->findChild<QAction*>(name); }

    /* Presses a mouse button inside the cell, as a user would. */
    void ClickCell(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(image, button, Qt::NoModifier, image->CellInterior(x, y).center());
    }

    /* Presses a mouse button at a pixel of the grid. QTest takes the point (0, 0) for "the
       widget's centre", so the press is sent as the event itself. */
    void PressPixel(QPoint pixel, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent press(QEvent::MouseButtonPress, pixel, image->mapToGlobal(pixel), button,
                          button, modifiers);
        QCoreApplication::sendEvent(image, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pixel, image->mapToGlobal(pixel), button,
                            Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(image, &release);
    }

    /* Runs an action from the event loop, where the error report catches what escapes, and
       waits until its handler has returned. */
    void Trigger(const char* name) {
        QAction* action = Action(name);
        ASSERT_NE(action, nullptr) << name;
        bool done = false;
        QMetaObject::invokeMethod(
            action,
            [action, &done] {
                struct Done {
                    bool& flag;
                    ~Done() { flag = true; }
                } mark{done};
                action->trigger();
            },
            Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 120000)) << name;
    }

    /* Every pixel as the network's state and the grid lines say. */
    void ExpectGridShowsState() const {
        const int fs = WindowAccess::FieldSize(*window);
        const QImage& surface = image->Surface();
        ASSERT_EQ(surface.size(), QSize((net()->HighX() + 1) * fs, (net()->HighY() + 1) * fs));
        for (int py = 0; py < surface.height(); ++py)
            for (int px = 0; px < surface.width(); ++px) {
                const bool line = (px > 0 && px % fs == 0) || (py > 0 && py % fs == 0);
                const QRgb expected = line                                      ? Black
                                      : net()->GetNeuron(px / fs, py / fs) == 1 ? Blue
                                                                                : White;
                ASSERT_EQ(surface.pixel(px, py), expected) << px << ", " << py;
            }
    }

    std::unique_ptr<TZOLTEGUI> window;
    GridImage* image = nullptr;
};

} // namespace ormasto
