// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

namespace ormasto {

/* The environment variable that fixes the seed of the added commands' generator, so that a
   demonstration or the README's pictures come out the same at every start. The application's
   own generator is never seeded from it. */
inline constexpr const char* SeedVariable = "ORMASTO_SEED";

/* The seed written as a decimal whole number from 0 to 2^64 - 1, nothing else around it; no
   value for anything else (empty, signs, spaces, letters, too large). */
std::optional<std::uint64_t> ParseSeed(const char* text);

/* The seed of ORMASTO_SEED when it is set and valid, otherwise none (then the clock seeds). */
std::optional<std::uint64_t> SeedFromEnvironment();

} // namespace ormasto
