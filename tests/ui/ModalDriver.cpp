// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/ModalDriver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace ormasto {

// Answers modal widgets from timers while the code under test is blocked in a box's own event
// loop. Every 10 ms a poll looks for a new active modal widget and queues the next step for it.
// One safety timer covers all steps together; when it fires, polling stops and open boxes are
// closed. The helpers below read a box's text and send keys to its focus widget.
ModalDriver::ModalDriver(std::vector<Step> steps, int safetyMilliseconds)
    : steps_(std::move(steps)) {
    poll_.setInterval(10);
    connect(&poll_, &QTimer::timeout, this, &ModalDriver::Poll);
    poll_.start();
    safety_.setSingleShot(true);
    connect(&safety_, &QTimer::timeout, this, &ModalDriver::CloseEverything);
    safety_.start(safetyMilliseconds);
}

ModalDriver::ModalDriver(Step step, int safetyMilliseconds)
    : ModalDriver(std::vector<Step>{std::move(step)}, safetyMilliseconds) {}

ModalDriver::~ModalDriver() = default;

void ModalDriver::Poll() {
    if (Done())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    // A box stays active after its step was queued, so without the comparison the next poll would
    // spend another step on it. The QPointer becomes null when the box is deleted, so a later box
    // at the same address still counts as new.
    if (!modal || modal == answered_ || !modal->isVisible())
        return;
    answered_ = modal;
    Step step = steps_[next_++];
    // Queued, so that a step that opens another box does not block this timer.
    QMetaObject::invokeMethod(
        this,
        [step, target = QPointer<QWidget>(modal)] {
            // The box may have been deleted between the queuing and this call.
            if (target)
                step(target);
        },
        Qt::QueuedConnection);
}

void ModalDriver::CloseEverything() {
    poll_.stop();
    // Closing one box can uncover the one beneath it or let the program open another, so this
    // repeats until none is left. The flag is set only if a box was found.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        timedOut_ = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        QApplication::processEvents();
    }
}

QString MessageText(QWidget* box) {
    auto* view = box->findChild<QWidget*>(QStringLiteral("MessageText"));
    if (auto* label = qobject_cast<QLabel*>(view))
        return label->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(view))
        return plain->toPlainText();
    // Reached when the box has no such child or one of another kind; the result is then an empty
    // text.
    return {};
}

ModalDriver::Step ExpectMessage(QString text) {
    return [text](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), "Ormasto");
        EXPECT_EQ(MessageText(box), text);
        if (auto* ok = box->findChild<QPushButton*>())
            QTest::mouseClick(ok, Qt::LeftButton);
    };
}

static QWidget* FocusIn(QWidget* window) {
    // This is the child that has the focus within its window, even while the window itself is not
    // the active one.
    QWidget* focus = window->focusWidget();
    return focus ? focus : window;
}

void TypeText(QWidget* window, const QString& text) {
    for (const QChar c : text) {
        // Looked up anew for each character, since a key may move the focus.
        QWidget* target = FocusIn(window);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

void PressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(FocusIn(window), key, modifiers);
}

} // namespace ormasto
