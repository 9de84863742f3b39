// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Learning.h"

#include "model/Netz.h"
#include "model/WeightMatrix.h"
#include "platform/Memory.h"

namespace ormasto {

// Compares the size of one full weight matrix, whatever the learning rule; an exact fit still
// gives Copy.
LearningPlace WhereToLearn(const Net& net) {
    return WeightMatrix::BytesFor(net.NeuronCount()) > AvailableMemory() ? LearningPlace::InPlace
                                                                         : LearningPlace::Copy;
}

} // namespace ormasto
