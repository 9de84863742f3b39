// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Learning.h"
#include "model/Netz.h"
#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ormasto {
namespace {

TEST(WhereToLearn, InACopyWhereItsWeightsFitAndInPlaceWhereTheyDoNot) {
    EXPECT_EQ(WhereToLearn(Net(10, 10)), LearningPlace::Copy);
    EXPECT_EQ(WhereToLearn(Net(1, 1)), LearningPlace::Copy);
    // The weights of a copy take at least a byte a pair: twice the memory there is now, and
    // the network itself only a few bytes a neuron.
    const double neurons = std::sqrt(2 * static_cast<double>(AvailableMemory()));
    const int side = static_cast<int>(std::ceil(std::sqrt(neurons)));
    EXPECT_EQ(WhereToLearn(Net(side, side)), LearningPlace::InPlace);
}

} // namespace
} // namespace ormasto
