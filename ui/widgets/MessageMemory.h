// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>

namespace ormasto {

/* The memory that a message of `characters` characters takes while its box opens: the text as
   built (a byte a character), as a QString (two bytes) and in the box's document (two more),
   with a byte to spare; the largest count where that is beyond 64 bits. */
inline std::uint64_t MessageBytes(std::uint64_t characters) {
    constexpr std::uint64_t BytesPerCharacter = 6;
    constexpr std::uint64_t Largest = std::numeric_limits<std::uint64_t>::max();
    return characters > Largest / BytesPerCharacter ? Largest : characters * BytesPerCharacter;
}

} // namespace ormasto
