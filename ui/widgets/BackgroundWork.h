// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>

class QProgressDialog;
class QWidget;

namespace ormasto {

/* What a piece of background work shares with the window that waits for it. Both fields may be
   used from any thread. */
struct WorkControl {
    /* Turns true on "Abbrechen" or when the window is closed; the work should end soon. */
    std::atomic<bool> Cancel{false};
    /* The steps done so far, of the total given to BackgroundWork::Run. */
    std::atomic<std::int64_t> Done{0};
};

/* Runs one piece of work at a time on a thread of its own for a window. While it runs, the
   window repaints but takes no input, as under a modal box; a progress dialog over the window,
   with the one button "Abbrechen", appears only once the work has lasted half a second and is
   then all that takes input. Closing the window meanwhile (its close box or the window manager)
   cancels the work, and the window closes once the work has ended.

   Ownership: the work owns whatever it reads or changes until Run returns. The user-interface
   thread touches none of that meanwhile; it may only repaint from what the work leaves alone.
   The work must not touch widgets. */
class BackgroundWork : public QObject {
    Q_OBJECT

public:
    enum class Cancelling { Allowed, NotAllowed };

    explicit BackgroundWork(QWidget* window);
    ~BackgroundWork() override;

    /* Runs work and returns when it has ended, true unless it was cancelled. label names the
       work ("Propagiere ..."); total > 0: the steps that work counts in Done, shown as
       "done von total"; else the dialog shows that it is busy. What work throws is rethrown
       here. Work that cannot be cancelled gets a dialog without a button and ignores a close. */
    bool Run(const QString& label, std::int64_t total,
             const std::function<void(WorkControl&)>& work,
             Cancelling cancelling = Cancelling::Allowed);

    bool Busy() const { return Control != nullptr; }
    /* The Done count that the last work left. */
    std::int64_t LastDone() const { return Last; }

    /* The dialog while it exists (shown or not yet). */
    QProgressDialog* Dialog() const { return Progress; }

    static constexpr int ShowAfterMilliseconds = 500;

signals:
    /* Work has begun (true) or ended (false): the window's commands that need it idle follow. */
    void BusyChanged(bool busy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tick(std::int64_t total, const QString& label);

    QWidget* Window;
    QThreadPool Thread;
    WorkControl* Control = nullptr;
    QProgressDialog* Progress = nullptr;
    bool CloseWhenDone = false;
    bool CloseCancels = true;
    std::int64_t Last = 0;
};

} // namespace ormasto
