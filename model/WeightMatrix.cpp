// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/WeightMatrix.h"

#include "model/HebbWeights.h"
#include "model/Threads.h"
#include "platform/Memory.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace ormasto {

namespace {

/* Up to this many neurons the weights stay full doubles: the caches hold all 8 MB of them, and
   there a table lookup per weight costs more time than the bytes it saves. */
constexpr int SmallNetwork = 1024;

using Patterns = std::vector<std::vector<int>>;

/* Every Hebb sum s lies in -127..127, so that s + P fits a byte, when there are at most 127
   patterns of the values +1 and -1. */
bool ByteSums(const Patterns& patterns) {
    return patterns.size() <= 127 && PlusMinusOne(patterns);
}

/* The patterns one after the other as the bytes 1 and 255: adding such a byte adds p_k(j)
   modulo 256, and the code s + P, in 0..254, comes out exact. */
std::vector<std::uint8_t> PatternBytes(const Patterns& patterns, int n) {
    std::vector<std::uint8_t> bytes(patterns.size() * n);
    for (std::size_t k = 0; k < patterns.size(); ++k)
        for (int j = 0; j < n; ++j)
            bytes[k * n + j] = static_cast<std::uint8_t>(patterns[k][j]);
    return bytes;
}

/* row := row + q or row - q, byte by byte modulo 256. The arguments are locals that no store
   through a byte pointer (which may alias anything) can change, so the loop vectorises. */
void AddBytes(std::uint8_t* row, const std::uint8_t* q, int n, bool add) {
    if (add)
        for (int j = 0; j < n; ++j)
            row[j] = static_cast<std::uint8_t>(row[j] + q[j]);
    else
        for (int j = 0; j < n; ++j)
            row[j] = static_cast<std::uint8_t>(row[j] - q[j]);
}

/* Row i of the codes s(i, j) + P, one pass over the n bytes of every pattern; the diagonal gets
   the code of 0. */
void SumRow(std::uint8_t* row, const std::vector<std::uint8_t>& bytes, const Patterns& patterns,
            int i, int n) {
    const int p = static_cast<int>(patterns.size());
    std::fill(row, row + n, static_cast<std::uint8_t>(p));
    for (int k = 0; k < p; ++k)
        AddBytes(row, bytes.data() + static_cast<std::size_t>(k) * n, n, patterns[k][i] == 1);
    row[i] = static_cast<std::uint8_t>(p);
}

} // namespace

std::uint64_t WeightMatrix::BytesFor(int n) {
    const auto u = static_cast<std::uint64_t>(n);
    return u * u * (n <= SmallNetwork ? sizeof(double) : 1) + 256 * sizeof(double);
}

std::uint64_t WeightMatrix::Bytes() const {
    return Count() * (Coded() ? 1 : sizeof(double)) + Table.size() * sizeof(double);
}

template <class T> WeightMatrix::Buffer<T> WeightMatrix::Allocate(std::size_t count) {
    void* p = std::calloc(count, sizeof(T));
    if (p == nullptr)
        throw std::bad_alloc();
    return Buffer<T>(static_cast<T*>(p));
}

WeightMatrix::WeightMatrix(int n) : N(n) {
    if (n <= SmallNetwork)
        Values = Allocate<double>(Count());
    else
        Codes = Allocate<std::uint8_t>(Count());
    MakeTable(0);
}

WeightMatrix WeightMatrix::Reals(int n) {
    WeightMatrix rows;
    rows.N = n;
    RequireMemory(rows.Count() * sizeof(double));
    rows.Values = Allocate<double>(rows.Count());
    rows.MakeTable(0);
    return rows;
}

WeightMatrix::WeightMatrix(const WeightMatrix& other)
    : N(other.N), Table(other.Table), Zero(other.Zero) {
    if (other.Coded()) {
        Codes = Allocate<std::uint8_t>(Count());
        std::memcpy(Codes.get(), other.Codes.get(), Count());
    } else {
        Values = Allocate<double>(Count());
        std::memcpy(Values.get(), other.Values.get(), Count() * sizeof(double));
    }
}

WeightMatrix& WeightMatrix::operator=(const WeightMatrix& other) {
    if (this != &other)
        *this = WeightMatrix(other);
    return *this;
}

void WeightMatrix::MakeTable(int p) {
    Table.resize(2 * static_cast<std::size_t>(p) + 1);
    for (int c = 0; c <= 2 * p; ++c)
        Table[c] = static_cast<double>(c - p) / N;
    Zero = p;
}

void WeightMatrix::Set(int i, int j, double w) {
    if (Coded()) {
        // Only a value equal to a table entry in every bit (so not -0 for 0) keeps the codes.
        if (std::fabs(w) <= 128) {
            const long c = std::lround(w * N) + Zero;
            if (c >= 0 && c < static_cast<long>(Table.size()) &&
                std::bit_cast<std::uint64_t>(Table[c]) == std::bit_cast<std::uint64_t>(w)) {
                Codes[Offset(i) + j] = static_cast<std::uint8_t>(c);
                Codes[Offset(j) + i] = static_cast<std::uint8_t>(c);
                return;
            }
        }
        ToValues();
    }
    Values[Offset(i) + j] = w;
    Values[Offset(j) + i] = w;
}

void WeightMatrix::ToValues() {
    RequireMemory(Count() * sizeof(double));
    Buffer<double> values = Allocate<double>(Count());
    const std::uint8_t* const codes = Codes.get();
    const double* const table = Table.data();
    double* const out = values.get();
    for (std::size_t at = 0, count = Count(); at < count; ++at)
        out[at] = table[codes[at]];
    Values = std::move(values);
    Codes.reset();
}

void WeightMatrix::Learn(const std::vector<std::vector<int>>& patterns, int threads) {
    if (N > SmallNetwork && ByteSums(patterns))
        LearnCodes(patterns, threads);
    else
        LearnValues(patterns, threads);
}

void WeightMatrix::LearnCodes(const std::vector<std::vector<int>>& patterns, int threads) {
    const std::vector<std::uint8_t> bytes = PatternBytes(patterns, N);
    if (!Coded())
        RequireMemory(Count());
    Buffer<std::uint8_t> codes = Coded() ? std::move(Codes) : Allocate<std::uint8_t>(Count());
    SplitRange(N, threads, [&, n = N](int begin, int end) {
        for (int i = begin; i < end; ++i)
            SumRow(codes.get() + static_cast<std::size_t>(i) * n, bytes, patterns, i, n);
    });
    Codes = std::move(codes);
    Values.reset();
    MakeTable(static_cast<int>(patterns.size()));
}

void WeightMatrix::LearnValues(const std::vector<std::vector<int>>& patterns, int threads) {
    if (Coded())
        RequireMemory(Count() * sizeof(double));
    Buffer<double> values = Coded() ? Allocate<double>(Count()) : std::move(Values);
    const bool bytewise = ByteSums(patterns);
    const std::vector<std::uint8_t> bytes =
        bytewise ? PatternBytes(patterns, N) : std::vector<std::uint8_t>();
    MakeTable(bytewise ? static_cast<int>(patterns.size()) : 0);

    SplitRange(N, threads, [&, n = N](int begin, int end) {
        std::vector<std::uint8_t> codes(bytewise ? n : 0);
        std::vector<WrappedSum> sums(bytewise ? 0 : n);
        for (int i = begin; i < end; ++i) {
            double* const row = values.get() + static_cast<std::size_t>(i) * n;
            if (bytewise) {
                SumRow(codes.data(), bytes, patterns, i, n);
                for (int j = 0; j < n; ++j)
                    row[j] = Table[codes[j]];
            } else {
                // Pattern values other than +1 and -1 come only from SetNeuron, or there are
                // more patterns than a byte counts.
                std::fill(sums.begin(), sums.end(), WrappedSum());
                for (const auto& pattern : patterns)
                    for (int j = 0; j < n; ++j)
                        sums[j].Add(pattern[i], pattern[j]);
                for (int j = 0; j < n; ++j)
                    row[j] = sums[j].Weight(n);
            }
            row[i] = 0;
        }
    });
    Values = std::move(values);
    Codes.reset();
    MakeTable(0);
}

} // namespace ormasto
