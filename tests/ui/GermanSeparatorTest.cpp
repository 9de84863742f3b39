// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/DialogTestSupport.h"

namespace ormasto {
namespace {

// CTest runs these under LC_ALL=de_DE.UTF-8, where the decimal separator is ','.
const ReadingCase GermanReadings[] = {
    {"CommaReads", MakeSchwellwert, {"3", "0,5"}, true, {.number = 3, .threshold = 0.5}, true},
    {"CommaAlone", MakeSchwellwert, {"3", ",5"}, true, {.number = 3, .threshold = 0.5}, true},
    {"DotIsUnreadable", MakeSchwellwert, {"3", "0.5"}, false, {.number = 3}, true},
};

INSTANTIATE_TEST_SUITE_P(German, ReadingTest, testing::ValuesIn(GermanReadings), ReadingName);

} // namespace
} // namespace ormasto
