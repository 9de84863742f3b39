// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Numbers.h"

#include "platform/NumberText.h"

namespace ormasto {

// Converts the text that FloatToStr gives into a QString for widgets.
QString Real(double value) {
    return QString::fromStdString(FloatToStr(value));
}

} // namespace ormasto
