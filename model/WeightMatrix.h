// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace ormasto {

/* The symmetric weight matrix w(i, j) with zero diagonal, N full rows of N, both triangles kept
   so that every neuron's row is contiguous.

   While every weight comes from Hebb learning it can only be s/N for s in -P..P, so each weight
   is held as a one-byte code into a table of those exact doubles: one eighth of the memory and
   of the bytes an update reads. The first weight set to any other value turns the storage into
   full doubles. Small networks, whose doubles the caches hold, keep doubles throughout. */
class WeightMatrix {
public:
    /* The bytes that a new matrix of n neurons takes. */
    static std::uint64_t BytesFor(int n);

    /* n x n weights, all 0. */
    explicit WeightMatrix(int n);
    /* n x n weights, all 0, held as full doubles from the start, for rows written in place
       (ValueRow). Throws std::bad_alloc where they cannot be had. */
    static WeightMatrix Reals(int n);
    WeightMatrix(const WeightMatrix& other);
    WeightMatrix& operator=(const WeightMatrix& other);
    WeightMatrix(WeightMatrix&&) noexcept = default;
    WeightMatrix& operator=(WeightMatrix&&) noexcept = default;

    int Size() const { return N; }
    /* The bytes held now. */
    std::uint64_t Bytes() const;

    /* i != j, both in 0..N-1. */
    double Get(int i, int j) const {
        const std::size_t at = Offset(i) + static_cast<std::size_t>(j);
        return Coded() ? Table[Codes.get()[at]] : Values.get()[at];
    }
    /* i != j; keeps the codes when w is one of their values, bit for bit. Throws std::bad_alloc,
       changing nothing, when the full doubles cannot be had. */
    void Set(int i, int j, double w);

    /* Every weight from the Hebb sums of the patterns (by pattern, then neuron index):
       w(i, j) = (sum over k of p_k(i) * p_k(j)) / N, computed once per row on `threads` threads. */
    void Learn(const std::vector<std::vector<int>>& patterns, int threads);

    bool Coded() const { return Codes != nullptr; }
    /* Row i, valid while Coded(): codes into CodeTable(). */
    const std::uint8_t* CodeRow(int i) const { return Codes.get() + Offset(i); }
    const double* CodeTable() const { return Table.data(); }
    /* Row i, valid while !Coded(). */
    const double* ValueRow(int i) const { return Values.get() + Offset(i); }
    /* The same to write, each row by one thread at most; the writer keeps the weights symmetric
       with a zero diagonal. */
    double* ValueRow(int i) { return Values.get() + Offset(i); }

private:
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    template <class T> using Buffer = std::unique_ptr<T[], Free>;
    /* Zeroed storage straight from the system: pages nobody writes cost no memory. */
    template <class T> static Buffer<T> Allocate(std::size_t count);

    WeightMatrix() = default;
    std::size_t Offset(int i) const { return static_cast<std::size_t>(i) * N; }
    std::size_t Count() const { return static_cast<std::size_t>(N) * N; }
    void MakeTable(int p);
    void ToValues();
    void LearnCodes(const std::vector<std::vector<int>>& patterns, int threads);
    void LearnValues(const std::vector<std::vector<int>>& patterns, int threads);

    int N = 0;
    Buffer<std::uint8_t> Codes; // set while the weights are codes
    Buffer<double> Values;      // set while they are full doubles
    std::vector<double> Table;  // code c stands for (c - Zero) / N
    int Zero = 0;               // the code of weight 0
};

} // namespace ormasto
