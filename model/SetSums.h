// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace ormasto {

/* How a sum over set bits is computed: in vector registers of 512 or 256 bits where the
   processor has them, else bit by bit. */
enum class SetLanes { Plain, Avx2, Avx512 };

/* The widest this processor runs. */
SetLanes WidestSetLanes();

/* The sum of values[k] over the set bits k of bits[0..words-1] (bit k % 64 of word k / 64),
   values given for whole words (64 each). The whole-number sum must fit (the caller's bound);
   the floating one is added in an order of its own, so its error is that of some order of the
   additions. */
std::int64_t SumOfSet(const std::uint64_t* bits, int words, const std::int64_t* values);
double SumOfSet(const std::uint64_t* bits, int words, const double* values);
/* The same bit by bit, for any type of value (128-bit sums among them). */
template <class T> T PlainSumOfSet(const std::uint64_t* bits, int words, const T* values) {
    T sum = 0;
    for (int w = 0; w < words; ++w) {
        const T* block = values + static_cast<std::ptrdiff_t>(w) * 64;
        for (std::uint64_t b = bits[w]; b != 0; b &= b - 1)
            sum += block[std::countr_zero(b)];
    }
    return sum;
}
/* The same with `lanes`, which this processor must run (lanes <= WidestSetLanes()). */
std::int64_t SumOfSet(SetLanes lanes, const std::uint64_t* bits, int words,
                      const std::int64_t* values);
double SumOfSet(SetLanes lanes, const std::uint64_t* bits, int words, const double* values);

} // namespace ormasto
