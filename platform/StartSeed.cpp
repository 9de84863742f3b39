// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StartSeed.h"

#include <cstdlib>
#include <limits>

namespace ormasto {

// Reads a seed strictly from decimal digits, any other text giving no value; SeedFromEnvironment
// passes it the variable's text, null when unset.
std::optional<std::uint64_t> ParseSeed(const char* text) {
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(*c - '0');
        // Tested before multiplying, because unsigned overflow would wrap unnoticed:
        // 18446744073709551615 passes, 18446744073709551616 does not.
        if (value > (largest - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::uint64_t> SeedFromEnvironment() {
    return ParseSeed(std::getenv(SeedVariable));
}

} // namespace ormasto
