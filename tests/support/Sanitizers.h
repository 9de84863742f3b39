// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ormasto {

/* Under AddressSanitizer every allocation carries memory of its own and the process reserves a
   large address space, so tests that measure or limit memory do not hold there. */
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool AddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool AddressSanitizer = false;
#endif

} // namespace ormasto
