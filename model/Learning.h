// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ormasto {

class Net;

/* Where a network learns its weights from its patterns. */
enum class LearningPlace {
    Copy, // in a copy, which replaces the network once learned: a cancelled learning loses nothing
    InPlace, // in the network itself, which cannot be stopped halfway
};

/* A copy where the weights of one more network of this size fit in the memory there is now,
   else in place. */
LearningPlace WhereToLearn(const Net& net);

} // namespace ormasto
