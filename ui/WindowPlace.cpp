// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowPlace.h"

#include "ui/LargeDisplay.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace ormasto {

namespace {

/* The gap between the owner and a window placed beside it. */
constexpr int Gap = 12;

int Clamp(int start, int length, int areaStart, int areaLength) {
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

bool OnAScreen(const QRect& frame) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&frame](const QScreen* screen) {
        return screen->availableGeometry().contains(frame);
    });
}

/* A scroll area that asks for as much room as its content: where the screen has it, nothing
   scrolls and the window looks as it would without the area. */
class WholeContentArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        const QWidget* content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return content->sizeHint() + QSize(frame, frame);
    }
};

} // namespace

QPoint PlaceBeside(const QRect& owner, QSize frame, const QRect& screen) {
    const int top = Clamp(owner.top(), frame.height(), screen.top(), screen.height());
    const auto fits = [&](int left) {
        return left >= screen.left() && left + frame.width() <= screen.right() + 1;
    };
    if (const int right = owner.right() + 1 + Gap; fits(right))
        return {right, top};
    if (const int left = owner.left() - Gap - frame.width(); fits(left))
        return {left, top};
    // Over the owner against the screen's edge on its roomier side, so that as much of the
    // owner as can be, its menu's first items among it, stays in sight.
    const bool rightRoomier = screen.right() - owner.right() >= owner.left() - screen.left();
    const int edge = rightRoomier ? screen.right() + 1 - frame.width() : screen.left();
    return KeepInside(QRect(QPoint(edge, top), frame), screen);
}

QPoint KeepInside(const QRect& frame, const QRect& screen) {
    return {Clamp(frame.left(), frame.width(), screen.left(), screen.width()),
            Clamp(frame.top(), frame.height(), screen.top(), screen.height())};
}

int WidthBeside(const QWidget& owner) {
    const QScreen* screen = owner.screen() ? owner.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const QRect frame = owner.frameGeometry();
    return std::max({0, area.right() - frame.right() - Gap, frame.left() - Gap - area.left()});
}

void PlaceWindow(QWidget& window, const QWidget& owner, bool besideOwner) {
    const QScreen* screen = owner.screen() ? owner.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    ShowLarge(window, LargeDisplay());
    window.ensurePolished();
    // The size the window will have when shown: its layout raises it to its minimum on show.
    if (QLayout* layout = window.layout())
        layout->activate();
    // Not adjustSize(): it cuts a window to two thirds of the screen, which a window that
    // scrolls would take, while the screen may have room for all of it.
    if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized))
        window.resize(window.sizeHint().expandedTo(window.minimumSizeHint()));
    // The frame around the window as the window manager draws it; unknown before the first show.
    const QSize frameExtra = window.frameGeometry().size() - window.geometry().size();
    const QSize room = area.size() - frameExtra;
    QSize inner = window.size().boundedTo(room);
    // Cut in height, a window that scrolls needs room for its scroll bar beside its content, or
    // it scrolls sideways too.
    if (inner.height() < window.height() &&
        window.findChild<QScrollArea*>(QStringLiteral("Scrolling"), Qt::FindDirectChildrenOnly))
        inner.setWidth(std::min(
            room.width(), inner.width() + window.style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    if (inner != window.size())
        window.resize(inner.expandedTo(window.minimumSize()));
    const QRect frame = window.frameGeometry();
    QPoint corner = frame.topLeft();
    if (besideOwner)
        corner = PlaceBeside(owner.frameGeometry(), frame.size(), area);
    else if (!OnAScreen(frame))
        corner = KeepInside(frame, area);
    if (corner != frame.topLeft())
        window.move(corner);
}

QVBoxLayout* ScrollingLayout(QWidget& window) {
    auto* outer = new QVBoxLayout(&window);
    const QMargins windowMargins = outer->contentsMargins();
    outer->setContentsMargins(0, 0, 0, 0);
    auto* area = new WholeContentArea(&window);
    area->setObjectName(QStringLiteral("Scrolling"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* content = new QWidget(area);
    auto* inner = new QVBoxLayout(content);
    // The margins of a window's own layout, which the content had before it scrolled.
    inner->setContentsMargins(windowMargins);
    area->setWidget(content);
    outer->addWidget(area);
    return inner;
}

void OpenBeside(QWidget& window, const QWidget& owner, bool besideOwner) {
    PlaceWindow(window, owner, besideOwner);
    window.show();
    // Shown, a window may still grow to fit what it shows.
    PlaceWindow(window, owner, false);
    window.raise();
    window.activateWindow();
}

} // namespace ormasto
