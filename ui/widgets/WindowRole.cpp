// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/WindowRole.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace ormasto {
namespace {

// A dynamic property marks chosen windows, and one accessibility factory reads it to answer for
// them with the Window role.
constexpr char AnnouncedProperty[] = "ormastoAnnouncedAsWindow";

QAccessibleInterface* WindowInterface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(AnnouncedProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Window);
    // Null passes the object on to Qt's other factories, so unmarked widgets keep their usual
    // roles.
    return nullptr;
}

} // namespace

void AnnounceAsWindow(QWidget& window) {
    // The initializer runs on the first call only, however many windows are announced.
    static const bool installed = [] {
        QAccessible::installFactory(WindowInterface);
        return true;
    }();
    Q_UNUSED(installed);
    window.setProperty(AnnouncedProperty, true);
}

} // namespace ormasto
