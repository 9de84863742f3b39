// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/NetFile.h"

#include <climits>

namespace ormasto {

/* The window's limits: a side of at most 32767 pixels, any field size. */
inline constexpr GridLimits WindowLimits{32767, INT_MIN};

/* A 3 x 2 network with one pattern, one threshold for all and weights learned from another
   pattern, and its text. */
inline constexpr const char* SmallText = "Ormasto-Netz 1\n"
                                         "spalten 3\n"
                                         "zeilen 2\n"
                                         "feldgroesse 20\n"
                                         "schrittfaktor 7\n"
                                         "\n"
                                         "zustand\n"
                                         "#..\n"
                                         "..#\n"
                                         "\n"
                                         "fundamentalmuster 1\n"
                                         "muster 0\n"
                                         "##.\n"
                                         "...\n"
                                         "\n"
                                         "schwellwert 0.5\n"
                                         "\n"
                                         "gewichte gelernt 1\n"
                                         "muster 0\n"
                                         "#.#\n"
                                         ".#.\n"
                                         "\n"
                                         "ende\n";

inline NetFile SmallFile() {
    NetFile file;
    file.X = 3;
    file.Y = 2;
    file.FieldSize = 20;
    file.StepFactor = 7;
    file.State = {1, -1, -1, -1, -1, 1};
    file.Patterns = {{1, 1, -1, -1, -1, -1}};
    file.Thresholds.assign(6, 0.5);
    file.LearnedPatterns = {{1, -1, 1, -1, 1, -1}};
    return file;
}

} // namespace ormasto
