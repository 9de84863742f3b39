// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LargeDisplay.h"

#include <QApplication>
#include <QFont>
#include <QSettings>
#include <QWidget>

namespace ormasto {

namespace {

// Keeps the projector mode as one boolean in the settings and scales a window's font. Storing and
// applying are separate, so switching the mode takes both SetLargeDisplay and ShowLarge.
const QString Key = QStringLiteral("Darstellung/Gross");

QSettings Settings() {
    return QSettings(QStringLiteral("Ormasto"), QStringLiteral("Ormasto"));
}

} // namespace

bool LargeDisplay() {
    return Settings().value(Key, false).toBool();
}

void SetLargeDisplay(bool on) {
    Settings().setValue(Key, on);
}

void ShowLarge(QWidget& window, bool on) {
    if (!on) {
        window.setFont(QFont()); // the application's again, as a window of its own has it
        return;
    }
    // Starting from the application's font, not the window's, keeps repeated calls from adding up.
    const QFont base = QApplication::font(&window);
    QFont large = base;
    // A font set in pixels reports a point size of -1; 13 pixels become 19.
    if (base.pointSizeF() > 0)
        large.setPointSizeF(base.pointSizeF() * 1.5);
    else
        large.setPixelSize(base.pixelSize() * 3 / 2);
    window.setFont(large);
}

} // namespace ormasto
