// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

namespace ormasto {

class BackgroundWork;
class Net;
class Session;

/* The patterns of "Buchstaben als Muster ..." and "Zufallsmuster ..." (drawn from the session's
   lab generator), made in the background and then replacing every pattern of the session's
   network at once; the letters name their patterns. False when the user cancelled: then nothing
   changed. What fails throws before anything changes, but a missing font or glyph, which is told
   in its own message instead. */
bool ReplaceByLetters(BackgroundWork& work, Session& session, const QString& text);
bool ReplaceByRandom(BackgroundWork& work, Session& session, int count);

/* The patterns of net, each by neuron index, as the capacity dialog takes them; none without a
   network. */
std::vector<std::vector<int>> CopiedPatterns(const Net* net);

} // namespace ormasto
