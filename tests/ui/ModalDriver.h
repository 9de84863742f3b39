// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace ormasto {

/* Answers the modal boxes and dialogs that the code under test opens, one step for each new
   modal widget, in the order they appear. A step runs from the event loop, so it may click a
   button that opens the next box; the next step then answers that box. A box still open after
   the safety time is closed, so that a test fails instead of hanging. */
class ModalDriver : public QObject {
public:
    using Step = std::function<void(QWidget* modal)>;

    explicit ModalDriver(std::vector<Step> steps, int safetyMilliseconds = 60000);
    explicit ModalDriver(Step step, int safetyMilliseconds = 60000);
    ~ModalDriver() override;

    /* Every step has run. */
    bool Done() const { return next_ == steps_.size(); }
    /* The safety time ran out and boxes had to be closed. */
    bool TimedOut() const { return timedOut_; }

private:
    void Poll();
    void CloseEverything();

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QPointer<QWidget> answered_;
    QTimer poll_;
    QTimer safety_;
    bool timedOut_ = false;
};

inline const QString InvalidValues = "Es wurden keine gültigen Werte eingetragen!";

/* The text that a ShowMessage box shows, its line ends as "\n". */
QString MessageText(QWidget* box);

/* A driver step that checks a message box's text and closes it with "OK". */
ModalDriver::Step ExpectMessage(QString text);

/* Types text into the widget that has the keyboard focus in window, key by key, as a user
   would; umlauts included, which QTest::keyClicks cannot send. */
void TypeText(QWidget* window, const QString& text);

/* Presses one key (with modifiers) at the focus widget of window. */
void PressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace ormasto
