// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace ormasto {

class BackgroundWork;
class Net;
class SeededRandom;

/* The patterns of "Buchstaben als Muster ..." and "Zufallsmuster ...", made in the background
   and then replacing every pattern of the network at once. False when the user cancelled: then
   nothing changed. What fails throws before anything changes, but a missing font or glyph,
   which is told in its own message instead. */
bool ReplaceByLetters(BackgroundWork& work, Net& net, const QString& text);
bool ReplaceByRandom(BackgroundWork& work, Net& net, int count, SeededRandom& random);

} // namespace ormasto
