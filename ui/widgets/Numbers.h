// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace ormasto {

/* A real number as the program writes it in its texts and fields (FloatToStr): "0.12",
   "-49.72", "10". */
QString Real(double value);

} // namespace ormasto
