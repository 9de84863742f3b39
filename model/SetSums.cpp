// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SetSums.h"

#include <bit>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ormasto {

namespace {

#if defined(__x86_64__)

/* Two accumulators of eight lanes, each added to under eight bits of the word. */
__attribute__((target("avx512f"))) std::int64_t Wide(const std::uint64_t* bits, int words,
                                                     const std::int64_t* values) {
    __m512i even = _mm512_setzero_si512();
    __m512i odd = _mm512_setzero_si512();
    for (int w = 0; w < words; ++w) {
        const std::uint64_t word = bits[w];
        // The index is widened before multiplying, because w * 64 would overflow an int from w =
        // 2^25 on.
        const std::int64_t* block = values + static_cast<std::ptrdiff_t>(w) * 64;
        for (int b = 0; b < 64; b += 16) {
            // The cast keeps eight bits of the shifted word, so lane j adds block[b + j] just
            // where bit b + j is set, and otherwise keeps its sum. With b = 16, bit 19 puts
            // block[19] into lane 3. The load itself is unmasked: all 64 values of a word must be
            // readable, even where its bits are clear.
            even = _mm512_mask_add_epi64(even, static_cast<__mmask8>(word >> b), even,
                                         _mm512_loadu_si512(block + b));
            odd = _mm512_mask_add_epi64(odd, static_cast<__mmask8>(word >> (b + 8)), odd,
                                        _mm512_loadu_si512(block + b + 8));
        }
    }
    // Not _mm512_reduce_add_epi64, which GCC 12 warns about wrongly (uninitialized).
    alignas(64) std::int64_t lanes[8];
    _mm512_store_si512(lanes, _mm512_add_epi64(even, odd));
    std::int64_t sum = 0;
    for (const std::int64_t lane : lanes)
        sum += lane;
    return sum;
}

// The same walk for doubles, where grouping matters: values whose indices agree modulo 16 are
// added first, then the two accumulators, then the lanes from 0 to 7. Rounding can therefore
// differ in the last bits from Half and PlainSumOfSet.
__attribute__((target("avx512f"))) double Wide(const std::uint64_t* bits, int words,
                                               const double* values) {
    __m512d even = _mm512_setzero_pd();
    __m512d odd = _mm512_setzero_pd();
    for (int w = 0; w < words; ++w) {
        const std::uint64_t word = bits[w];
        const double* block = values + static_cast<std::ptrdiff_t>(w) * 64;
        for (int b = 0; b < 64; b += 16) {
            // A masked lane is left as it is, so a NaN or infinity under a clear bit does not
            // reach the sum.
            even = _mm512_mask_add_pd(even, static_cast<__mmask8>(word >> b), even,
                                      _mm512_loadu_pd(block + b));
            odd = _mm512_mask_add_pd(odd, static_cast<__mmask8>(word >> (b + 8)), odd,
                                     _mm512_loadu_pd(block + b + 8));
        }
    }
    alignas(64) double lanes[8];
    _mm512_store_pd(lanes, _mm512_add_pd(even, odd));
    double sum = 0;
    for (const double lane : lanes)
        sum += lane;
    return sum;
}

/* The masks of four bits at a time: all ones in lane j where bit b + j is set. */
__attribute__((target("avx2"))) __m256i Masks(__m256i word, int b) {
    // _mm256_set_epi64x takes its highest lane first, so lane j shifts by b + j.
    const __m256i shifts = _mm256_add_epi64(_mm256_set_epi64x(3, 2, 1, 0), _mm256_set1_epi64x(b));
    const __m256i bit = _mm256_and_si256(_mm256_srlv_epi64(word, shifts), _mm256_set1_epi64x(1));
    // 0 - 1 is all ones and 0 - 0 stays zero: the low bits 1010 at b = 0 fill lanes 1 and 3.
    return _mm256_sub_epi64(_mm256_setzero_si256(), bit);
}

__attribute__((target("avx2"))) std::int64_t Half(const std::uint64_t* bits, int words,
                                                  const std::int64_t* values) {
    __m256i even = _mm256_setzero_si256();
    __m256i odd = _mm256_setzero_si256();
    for (int w = 0; w < words; ++w) {
        const __m256i word = _mm256_set1_epi64x(static_cast<long long>(bits[w]));
        const auto* block =
            reinterpret_cast<const __m256i*>(values + static_cast<std::ptrdiff_t>(w) * 64);
        for (int b = 0; b < 64; b += 8) {
            // block counts in registers of four values, hence b / 4: at b = 8, even reads values 8
            // to 11 from block + 2 and odd reads 12 to 15 from block + 3.
            even = _mm256_add_epi64(
                even, _mm256_and_si256(Masks(word, b), _mm256_loadu_si256(block + b / 4)));
            odd = _mm256_add_epi64(
                odd, _mm256_and_si256(Masks(word, b + 4), _mm256_loadu_si256(block + b / 4 + 1)));
        }
    }
    // The aligned store below faults on an address that is not a multiple of 32.
    alignas(32) std::int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_add_epi64(even, odd));
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

__attribute__((target("avx2"))) double Half(const std::uint64_t* bits, int words,
                                            const double* values) {
    __m256d even = _mm256_setzero_pd();
    __m256d odd = _mm256_setzero_pd();
    for (int w = 0; w < words; ++w) {
        const __m256i word = _mm256_set1_epi64x(static_cast<long long>(bits[w]));
        const double* block = values + static_cast<std::ptrdiff_t>(w) * 64;
        for (int b = 0; b < 64; b += 8) {
            // A clear mask turns the value into +0.0 whatever its bits were, so a NaN there is
            // dropped as well.
            even = _mm256_add_pd(even, _mm256_and_pd(_mm256_castsi256_pd(Masks(word, b)),
                                                     _mm256_loadu_pd(block + b)));
            odd = _mm256_add_pd(odd, _mm256_and_pd(_mm256_castsi256_pd(Masks(word, b + 4)),
                                                   _mm256_loadu_pd(block + b + 4)));
        }
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, _mm256_add_pd(even, odd));
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// The widest set is asked for first, since a processor with AVX-512 also reports AVX2. The init
// call comes before the queries because this runs during static initialization.
SetLanes Detect() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return SetLanes::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return SetLanes::Avx2;
    return SetLanes::Plain;
}

#else

SetLanes Detect() {
    return SetLanes::Plain;
}

#endif

// Set once, at start-up. Until then it is zero-initialized, which is SetLanes::Plain, so a sum
// made by an earlier static initializer still works, bit by bit.
const SetLanes Widest = Detect();

// The type of values picks the overload of Wide or Half, so on x86-64 T can only be std::int64_t
// or double. lanes is not checked against the processor: a wider choice than it runs ends in an
// illegal instruction.
template <class T>
T Dispatch(SetLanes lanes, const std::uint64_t* bits, int words, const T* values) {
#if defined(__x86_64__)
    switch (lanes) {
    case SetLanes::Avx512:
        return Wide(bits, words, values);
    case SetLanes::Avx2:
        return Half(bits, words, values);
    case SetLanes::Plain:
        break;
    }
#endif
    // Reached for Plain, and on other architectures for every value of lanes.
    return PlainSumOfSet(bits, words, values);
}

} // namespace

SetLanes WidestSetLanes() {
    return Widest;
}

std::int64_t SumOfSet(const std::uint64_t* bits, int words, const std::int64_t* values) {
    return Dispatch(Widest, bits, words, values);
}

double SumOfSet(const std::uint64_t* bits, int words, const double* values) {
    return Dispatch(Widest, bits, words, values);
}

// lanes is used as given, not lowered to Widest.
std::int64_t SumOfSet(SetLanes lanes, const std::uint64_t* bits, int words,
                      const std::int64_t* values) {
    return Dispatch(lanes, bits, words, values);
}

double SumOfSet(SetLanes lanes, const std::uint64_t* bits, int words, const double* values) {
    return Dispatch(lanes, bits, words, values);
}

} // namespace ormasto
