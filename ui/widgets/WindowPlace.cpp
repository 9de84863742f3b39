// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/WindowPlace.h"

#include "ui/widgets/LargeDisplay.h"

#include <QEvent>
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

/* A scroll area that asks for as much room as its content, and will not be made smaller than
   its content as far as the screen has room for it: there nothing scrolls, and the window looks
   and grows as it would without the area. */
class WholeContentArea : public QScrollArea {
public:
    explicit WholeContentArea(QWidget& owner) : QScrollArea(&owner) {
        viewport()->installEventFilter(this);
        owner.installEventFilter(this);
    }

    QSize sizeHint() const override {
        const QWidget* content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return content->sizeHint() + QSize(frame, frame);
    }

    QSize minimumSizeHint() const override {
        const QWidget* content = widget();
        if (!content)
            return QScrollArea::minimumSizeHint();
        // The frame a window manager draws is unknown before the window is first shown: room
        // for a title bar is kept free.
        const QSize room = screen()->availableGeometry().size() -
                           QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight) * 2);
        const int frame = 2 * frameWidth();
        return (content->minimumSizeHint() + QSize(frame, frame))
            .boundedTo(room)
            .expandedTo(QScrollArea::minimumSizeHint());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The content asks for other room: so does the area, in the window's layout, and it
        // gives the content that room at once.
        if (watched == viewport() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            QEvent request(QEvent::LayoutRequest);
            QScrollArea::event(&request);
        }
        // A window that grew, with its content or by the user's hand, is kept on its screen.
        if (QWidget* shown = window(); watched == shown && event->type() == QEvent::Resize &&
                                       shown->isVisible() && shown->screen()) {
            const QRect area = shown->screen()->availableGeometry();
            const QRect frame = shown->frameGeometry();
            if (!area.contains(frame))
                shown->move(KeepInside(frame, area));
        }
        return QScrollArea::eventFilter(watched, event);
    }
};

/* The content's column. It tells the scroll area of no height for width, so that the area
   squeezes the content into its room down to the content's minimum, as a window squeezes its
   layout, rather than giving it its preferred height and scrolling where it need not. Its
   minimum counts wrapped texts at the lines their present width takes, so that squeezed they
   scroll rather than overlap. */
class ContentColumn : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    bool hasHeightForWidth() const override { return false; }

    QSize minimumSize() const override {
        QSize least = QVBoxLayout::minimumSize();
        const QMargins margins = contentsMargins();
        const int width = geometry().width() - margins.left() - margins.right();
        if (width <= 0)
            return least;
        int height = margins.top() + margins.bottom();
        int shown = 0;
        for (int i = 0; i < count(); ++i) {
            QLayoutItem* item = itemAt(i);
            if (item->isEmpty())
                continue;
            const int itemLeast = item->minimumSize().height();
            height += item->hasHeightForWidth() ? std::max(itemLeast, item->heightForWidth(width))
                                                : itemLeast;
            ++shown;
        }
        height += std::max(0, shown - 1) * std::max(0, spacing());
        least.setHeight(std::max(least.height(), height));
        return least;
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
    auto* area = new WholeContentArea(window);
    area->setObjectName(QStringLiteral("Scrolling"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* content = new QWidget(area);
    auto* inner = new ContentColumn(content);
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
