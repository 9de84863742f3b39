// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/LargeDisplay.h"

#include "ui/widgets/Charts.h"

#include <QApplication>
#include <QChartView>
#include <QFont>
#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <QWidget>

#include <cmath>

namespace ormasto {

namespace {

// Keeps the large-display switch in the user's settings and applies a display size to a window.
// The two are separate: storing the switch changes no open window, and ShowLarge takes its state
// as an argument without reading the setting. Row heights and the font are scaled from unscaled
// values, the height remembered on the table and the application's font, so repeated calls do not
// compound.
const QString Key = QStringLiteral("Darstellung/Gross");
const char* const BaseRowKey = "ormastoBaseRow";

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
    const double scale = on ? LargeTextScale : 1;
    for (QTableView* table : window.findChildren<QTableView*>()) {
        // The height the window gave the rows, remembered the first time they are scaled.
        QHeaderView& rows = *table->verticalHeader();
        if (!rows.property(BaseRowKey).isValid())
            rows.setProperty(BaseRowKey, rows.defaultSectionSize());
        // Rows of 20 pixels become 30.
        rows.setDefaultSectionSize(
            static_cast<int>(std::lround(rows.property(BaseRowKey).toInt() * scale)));
    }
    for (QChartView* view : window.findChildren<QChartView*>())
        ScaleChart(*view->chart(), scale, on ? LargeLineScale : 1);
    if (!on) {
        window.setFont(QFont()); // the application's again, as a window of its own has it
        return;
    }
    const QFont base = QApplication::font(&window);
    QFont large = base;
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead.
    if (base.pointSizeF() > 0)
        large.setPointSizeF(base.pointSizeF() * LargeTextScale);
    else
        large.setPixelSize(static_cast<int>(std::lround(base.pixelSize() * LargeTextScale)));
    window.setFont(large);
}

} // namespace ormasto
