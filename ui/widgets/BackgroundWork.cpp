// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/BackgroundWork.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <stdexcept>

namespace ormasto {
namespace {

// The bar counts in thousandths: a run's total may be beyond an int.
constexpr int BarSteps = 1000;
constexpr int TickMilliseconds = 50;

/* The work's name and, for work that counts its steps, how far it is. */
QString Text(const QString& label, std::int64_t done, std::int64_t total) {
    return total > 0 ? label + QStringLiteral("\n%1 von %2").arg(done).arg(total) : label;
}

/* The events by which a user works a window; everything else (paint, resize, expose, timers)
   goes on as usual. */
bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

BackgroundWork::BackgroundWork(QWidget* window) : QObject(window), Window(window) {
    setObjectName(QStringLiteral("Work"));
    Thread.setMaxThreadCount(1);
}

BackgroundWork::~BackgroundWork() = default;

bool BackgroundWork::Run(const QString& label, std::int64_t total,
                         const std::function<void(WorkControl&)>& work, Cancelling cancelling) {
    if (Busy())
        throw std::logic_error("background work while other work runs");
    WorkControl control;
    std::exception_ptr failure;

    QProgressDialog progress(Text(label, 0, total), QString(), 0, total > 0 ? BarSteps : 0, Window);
    progress.setObjectName(QStringLiteral("Progress"));
    progress.setWindowTitle(QStringLiteral("Ormasto"));
    // Not modal to Qt: Qt drops the window manager's close of a window that a modal dialog
    // blocks, and the close must cancel the work. The event filter blocks the window instead.
    progress.setWindowModality(Qt::NonModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    if (cancelling == Cancelling::Allowed)
        progress.setCancelButtonText(QStringLiteral("Abbrechen"));
    // The dialog's own timer shows it after this long; nothing shows it earlier. The first
    // value starts that timer anew with this duration.
    progress.setMinimumDuration(ShowAfterMilliseconds);
    progress.setValue(0);
    connect(&progress, &QProgressDialog::canceled, this, [&control] { control.Cancel = true; });

    Control = &control;
    Progress = &progress;
    CloseWhenDone = false;
    CloseCancels = cancelling == Cancelling::Allowed;
    qApp->installEventFilter(this);
    emit BusyChanged(true);

    QEventLoop loop;
    QFutureWatcher<void> watcher;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer ticker;
    ticker.setInterval(TickMilliseconds);
    connect(&ticker, &QTimer::timeout, this, [this, total, &label] { Tick(total, label); });
    watcher.setFuture(QtConcurrent::run(&Thread, [&work, &control, &failure] {
        try {
            work(control);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    ticker.start();
    if (!watcher.isFinished())
        loop.exec();
    // The loop ends early only when the application quits; the work then ends as cancelled.
    if (!watcher.isFinished()) {
        control.Cancel = true;
        watcher.waitForFinished();
    }
    ticker.stop();
    Last = control.Done;

    qApp->removeEventFilter(this);
    Control = nullptr;
    Progress = nullptr;
    emit BusyChanged(false);
    if (CloseWhenDone)
        QTimer::singleShot(0, Window, &QWidget::close);
    if (failure)
        std::rethrow_exception(failure);
    return cancelling == Cancelling::NotAllowed || !control.Cancel;
}

void BackgroundWork::Tick(std::int64_t total, const QString& label) {
    // Until the dialog's timer shows it, nothing may bring it up early.
    if (!Progress || !Progress->isVisible() || total <= 0)
        return;
    const std::int64_t done = std::min(Control->Done.load(), total);
    Progress->setLabelText(Text(label, done, total));
    Progress->setValue(static_cast<int>(done * BarSteps / total));
}

bool BackgroundWork::eventFilter(QObject* watched, QEvent* event) {
    if (!Busy() || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Close && widget == Window) {
        event->ignore();
        CloseWhenDone = true;
        if (CloseCancels)
            Control->Cancel = true;
        return true;
    }
    if (!IsInput(event->type()))
        return false;
    // The progress dialog alone takes input.
    return !(Progress && (widget == Progress || Progress->isAncestorOf(widget)));
}

} // namespace ormasto
