// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/PseudoInverseCoupling.h"

#include "model/RowsCoupling.h"
#include "model/Threads.h"
#include "model/Updates.h"
#include "model/WeightItems.h"
#include "platform/Memory.h"

#include <Eigen/Dense>

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace ormasto {

namespace {

using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

/* Neurons per block of u computed at once: the block's pattern values and u stay in the cache. */
constexpr int Block = 256;

/* Eigenvalues of Xi Xi^T at most this share of the largest, times P, count as 0: a generous
   multiple of the solver's backward error, far below the smallest nonzero eigenvalue that +1/-1
   patterns of a size that fits into memory give. */
constexpr double Tolerance = 64 * std::numeric_limits<double>::epsilon();

/* What learning leaves in d, to first order: a backward-stable eigen-decomposition makes C+ that
   of Xi Xi^T + E with ||E||_2 <= c P eps lambda_max, so the field (xi_i^T C+ a) / N, a = m - xi_i
   s_i, moves by at most ||u_i||_2 ||E||_2 ||C+ a||_2 / N^2 <= c P eps kappa ||u_i||_2 ||a||_2 / N,
   kappa = lambda_max / lambda_min of the eigenvalues kept, ||a||_2 <= ||m||_2 + sqrt(P). The
   constant c, with the products' rounding, is taken as 16: the error measured against a long
   double reference stays below a third of the bound with c = 1 (random and Hadamard patterns, P
   below, at and above N). */
constexpr double LearningError = 16;

int WordsFor(int bits) {
    return (bits + 63) / 64;
}

void CheckValues(const std::vector<std::vector<int>>& patterns) {
    for (const auto& pattern : patterns)
        for (const int v : pattern)
            if (v != 1 && v != -1)
                throw std::invalid_argument(
                    "Die Pseudoinverse lernt nur aus Mustern mit den Werten +1 und -1.");
}

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

/* The products of `rows` vectors of `length` values +1 and -1, each held as `words` words of
   bits (set for +1): length - 2 * (the places where two differ), exact. */
Eigen::MatrixXd GramOfBits(const std::uint64_t* bits, int rows, int words, int length,
                           int threads) {
    Eigen::MatrixXd gram(rows, rows);
    SplitRange(rows, threads, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            const std::uint64_t* a = bits + static_cast<std::size_t>(k) * words;
            for (int l = 0; l <= k; ++l) {
                const std::uint64_t* b = bits + static_cast<std::size_t>(l) * words;
                std::int64_t differ = 0;
                for (int w = 0; w < words; ++w)
                    differ += std::popcount(a[w] ^ b[w]);
                gram(k, l) = gram(l, k) = static_cast<double>(length - 2 * differ);
            }
        }
    });
    return gram;
}

/* N C = Xi Xi^T in whole numbers: N - 2 * (the neurons where two patterns differ), counted over
   the patterns as bits. */
Eigen::MatrixXd Gram(const std::vector<std::vector<int>>& patterns, int n, int threads) {
    const int p = static_cast<int>(patterns.size());
    const int words = WordsFor(n);
    std::vector<std::uint64_t> bits(static_cast<std::size_t>(p) * words);
    SplitRange(p, threads, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            std::uint64_t* row = bits.data() + static_cast<std::size_t>(k) * words;
            for (int i = 0; i < n; ++i)
                if (patterns[k][i] == 1)
                    row[i / 64] |= std::uint64_t{1} << (i % 64);
        }
    });
    return GramOfBits(bits.data(), p, words, n, threads);
}

/* N times the pseudo-inverse of the symmetric semidefinite Gram matrix (Xi Xi^T, giving C+, or
   Xi^T Xi), from its eigenvalues and vectors, made symmetric to the bit. The cut-off counts the P
   patterns either way, so that both keep the same eigenvalues, which the two share. */
Eigen::MatrixXd PseudoInverse(const Eigen::MatrixXd& gram, int n, int patterns, double& condition) {
    const int p = static_cast<int>(gram.rows());
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(gram);
    const Eigen::VectorXd& values = solver.eigenvalues();
    const double cut = Tolerance * patterns * values.cwiseAbs().maxCoeff();
    Eigen::VectorXd inverted(p);
    double smallest = std::numeric_limits<double>::infinity();
    for (int k = 0; k < p; ++k) {
        inverted[k] = values[k] > cut ? n / values[k] : 0.0;
        if (values[k] > cut)
            smallest = std::min(smallest, values[k]);
    }
    condition = std::isfinite(smallest) ? values.maxCoeff() / smallest : 1.0;
    const Eigen::MatrixXd& vectors = solver.eigenvectors();
    Eigen::MatrixXd inverse = vectors * inverted.asDiagonal() * vectors.transpose();
    for (int k = 0; k < p; ++k)
        for (int l = 0; l < k; ++l)
            inverse(k, l) = inverse(l, k) = (inverse(k, l) + inverse(l, k)) / 2;
    return inverse;
}

} // namespace

PseudoInverseCoupling::PseudoInverseCoupling(int n, int p)
    : N(n), P(p), Words(WordsFor(p)), Bits(static_cast<std::size_t>(n) * Words),
      U(static_cast<std::size_t>(n) * p), Diagonal(n), Cheap(n),
      Inverse(p > n ? 0 : static_cast<std::size_t>(p) * p), OverlapValues(p) {}

std::unique_ptr<PseudoInverseCoupling>
PseudoInverseCoupling::Learn(const std::vector<std::vector<int>>& patterns,
                             const std::vector<int>& state, int threads,
                             const std::atomic<bool>* cancel) {
    CheckValues(patterns);
    const int n = static_cast<int>(state.size());
    const int p = static_cast<int>(patterns.size());
    const auto un = static_cast<std::uint64_t>(n);
    const auto up = static_cast<std::uint64_t>(p);
    // With more patterns than neurons nothing of P x P is formed: the N x N matrix Xi^T Xi, its
    // decomposition and pseudo-inverse (five N x N reals) and a block of patterns as reals.
    const bool wide = p > n;
    const std::uint64_t kept = un * up * sizeof(double) + un * WordsFor(p) * 8 +
                               2 * un * sizeof(double) + (wide ? 0 : up * up * sizeof(double)) +
                               up * 8;
    const std::uint64_t blocks = static_cast<std::uint64_t>(std::max(threads, 1)) * 2 * Block *
                                 (wide ? un : up) * sizeof(double);
    const std::uint64_t passing =
        wide ? 5 * un * un * sizeof(double) + blocks
             : up * WordsFor(n) * 8 + 4 * up * up * sizeof(double) + blocks;
    RequireMemory(kept + passing);
    std::unique_ptr<PseudoInverseCoupling> learned(new PseudoInverseCoupling(n, p));
    if (p == 0)
        return learned;
    if (wide) {
        if (!learned->LearnWide(patterns, threads, cancel))
            return nullptr;
        learned->CountOverlaps(patterns, state, threads);
        return learned;
    }

    const Eigen::MatrixXd inverse =
        PseudoInverse(Gram(patterns, n, threads), n, p, learned->Condition);
    if (Cancelled(cancel))
        return nullptr;
    std::copy(inverse.data(), inverse.data() + up * up, learned->Inverse.begin());

    PseudoInverseCoupling& c = *learned;
    std::atomic<bool> stopped = false;
    SplitRange(n, threads, [&](int begin, int end) {
        RowMajor values(Block, p);
        for (int first = begin; first < end && !stopped; first += Block) {
            if (Cancelled(cancel)) {
                stopped = true;
                return;
            }
            const int rows = std::min(Block, end - first);
            for (int k = 0; k < p; ++k) {
                const int* column = patterns[k].data() + first;
                for (int r = 0; r < rows; ++r) {
                    values(r, k) = column[r];
                    if (column[r] == 1)
                        c.Bits[static_cast<std::size_t>(first + r) * c.Words + k / 64] |=
                            std::uint64_t{1} << (k % 64);
                }
            }
            Eigen::Map<RowMajor> u(c.U.data() + static_cast<std::size_t>(first) * p, rows, p);
            u.noalias() = values.topRows(rows) * inverse;
            for (int r = 0; r < rows; ++r) {
                c.Diagonal[first + r] = values.row(r).dot(u.row(r));
                c.Cheap[first + r] = c.CheapBound(first + r);
            }
        }
    });
    if (stopped)
        return nullptr;
    c.CountOverlaps(patterns, state, threads);
    return learned;
}

/* u_i = C+ xi_i = N Xi (Xi^T Xi)+ e_i, since (Xi Xi^T)+ Xi = Xi (Xi^T Xi)+: the N x N
   pseudo-inverse times the patterns, block of patterns by block, O(N^2 P + N^3). */
bool PseudoInverseCoupling::LearnWide(const std::vector<std::vector<int>>& patterns, int threads,
                                      const std::atomic<bool>* cancel) {
    SplitRange(N, threads, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            std::uint64_t* bits = Bits.data() + static_cast<std::size_t>(i) * Words;
            for (int k = 0; k < P; ++k)
                if (patterns[k][i] == 1)
                    bits[k / 64] |= std::uint64_t{1} << (k % 64);
        }
    });
    // Xi^T Xi in whole numbers: P - 2 * (the patterns where two neurons differ).
    const Eigen::MatrixXd gram = GramOfBits(Bits.data(), N, Words, P, threads);
    if (Cancelled(cancel))
        return false;
    const Eigen::MatrixXd inverse = PseudoInverse(gram, N, P, Condition);
    if (Cancelled(cancel))
        return false;

    std::atomic<bool> stopped = false;
    Eigen::Map<RowMajor> u(U.data(), N, P);
    SplitRange(P, threads, [&](int begin, int end) {
        Eigen::MatrixXd values(N, Block);
        for (int first = begin; first < end && !stopped; first += Block) {
            if (Cancelled(cancel)) {
                stopped = true;
                return;
            }
            const int columns = std::min(Block, end - first);
            for (int k = 0; k < columns; ++k)
                for (int i = 0; i < N; ++i)
                    values(i, k) = patterns[first + k][i];
            u.middleCols(first, columns).noalias() = inverse * values.leftCols(columns);
        }
    });
    if (stopped)
        return false;
    SplitRange(N, threads, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const double* row = Row(i);
            double q = 0;
            for (int k = 0; k < P; ++k)
                q += Bit(k, i) ? row[k] : -row[k];
            Diagonal[i] = q;
            Cheap[i] = CheapBound(i);
        }
    });
    return true;
}

void PseudoInverseCoupling::CountOverlaps(const std::vector<std::vector<int>>& patterns,
                                          const std::vector<int>& state, int threads) {
    SplitRange(P, threads, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            std::int64_t m = 0;
            for (int i = 0; i < N; ++i)
                m += static_cast<std::int64_t>(patterns[k][i]) * state[i];
            OverlapValues[k] = m;
        }
    });
}

std::unique_ptr<Coupling> PseudoInverseCoupling::Clone() const {
    return std::unique_ptr<Coupling>(new PseudoInverseCoupling(*this));
}

std::string PseudoInverseCoupling::Description() const {
    return RuleName(LearningRule{RuleKind::PseudoInverse}, N);
}

std::uint64_t PseudoInverseCoupling::Bytes() const {
    return Bits.size() * sizeof(std::uint64_t) + U.size() * sizeof(double) +
           Diagonal.size() * sizeof(double) + Cheap.size() * sizeof(double) +
           Inverse.size() * sizeof(double) + OverlapValues.size() * sizeof(std::int64_t);
}

double PseudoInverseCoupling::RoundingBound(int i, int s) const {
    constexpr double eps = std::numeric_limits<double>::epsilon() / 2;
    const double terms = P + 2;
    const double gamma = terms * eps / (1 - terms * eps);
    const double* u = Row(i);
    double sum = std::abs(Diagonal[i] * s);
    for (int k = 0; k < P; ++k)
        sum += std::abs(u[k] * static_cast<double>(OverlapValues[k]));
    // The bound itself is summed in rounding arithmetic: a few ulps more cover that.
    return gamma * sum / N * (1 + 4 * terms * eps);
}

double PseudoInverseCoupling::LearningBound(int i) const {
    constexpr double eps = std::numeric_limits<double>::epsilon() / 2;
    const double* u = Row(i);
    double norm = 0;
    double overlaps = 0;
    for (int k = 0; k < P; ++k) {
        norm += u[k] * u[k];
        overlaps += static_cast<double>(OverlapValues[k]) * static_cast<double>(OverlapValues[k]);
    }
    return LearningError * P * eps * Condition * std::sqrt(norm) *
           (std::sqrt(overlaps) + std::sqrt(static_cast<double>(P))) / N;
}

double PseudoInverseCoupling::CheapBound(int i) const {
    constexpr double eps = std::numeric_limits<double>::epsilon() / 2;
    const double terms = P + 2;
    const double gamma = terms * eps / (1 - terms * eps);
    const double* u = Row(i);
    double norm = 0;
    double squares = 0;
    for (int k = 0; k < P; ++k) {
        norm += std::abs(u[k]);
        squares += u[k] * u[k];
    }
    // |m_k| <= N; twice the sum covers the bounds' own rounding.
    const double root = std::sqrt(static_cast<double>(P));
    return 2 *
           (gamma * (norm * N + std::abs(Diagonal[i])) +
            LearningError * P * eps * Condition * std::sqrt(squares) * root * (N + 1)) /
           N;
}

void PseudoInverseCoupling::Follow(int i, int before, int after) {
    const std::int64_t delta = static_cast<std::int64_t>(after) - before;
    const std::uint64_t* bits = Bits.data() + static_cast<std::size_t>(i) * Words;
    for (int k = 0; k < P; ++k)
        OverlapValues[k] += (bits[k / 64] >> (k % 64)) & 1 ? delta : -delta;
}

void PseudoInverseCoupling::Run(Updates& run, std::int64_t steps) {
    run.Sequential(*this, steps);
}

void PseudoInverseCoupling::Prefetch(int i) const {
    const char* row = reinterpret_cast<const char*>(Row(i));
    for (std::size_t at = 0, size = static_cast<std::size_t>(P) * sizeof(double); at < size;
         at += 64)
        __builtin_prefetch(row + at);
    __builtin_prefetch(&Diagonal[i]);
}

double PseudoInverseCoupling::PairEnergy(const std::vector<int>& state) const {
    double projected = 0;
    if (Inverse.size() < static_cast<std::size_t>(P) * P) {
        // m^T C+ m = s^T Xi^T C+ m = sum over i of s_i (u_i . m), O(N P) without C+.
        for (int i = 0; i < N; ++i) {
            const double* u = Row(i);
            double field = 0;
            for (int k = 0; k < P; ++k)
                field += u[k] * static_cast<double>(OverlapValues[k]);
            projected += state[i] * field;
        }
    }
    for (int k = 0; k < P && !Inverse.empty(); ++k) {
        double y = 0;
        for (int l = 0; l < P; ++l)
            y += Inverse[static_cast<std::size_t>(k) * P + l] *
                 static_cast<double>(OverlapValues[l]);
        projected += static_cast<double>(OverlapValues[k]) * y;
    }
    double diagonal = 0;
    for (int i = 0; i < N; ++i)
        diagonal += Diagonal[i] * (static_cast<double>(state[i]) * state[i]);
    return -(projected - diagonal) / (2.0 * N);
}

double PseudoInverseCoupling::PairEnergyAfterFlip(int, double,
                                                  const std::vector<int>& state) const {
    return PairEnergy(state);
}

double PseudoInverseCoupling::Weight(int i, int j) const {
    const int a = std::min(i, j);
    const double* u = Row(std::max(i, j));
    double sum = 0;
    for (int k = 0; k < P; ++k)
        sum += Bit(k, a) ? u[k] : -u[k];
    return sum / N;
}

std::unique_ptr<Coupling> PseudoInverseCoupling::ExplicitWith(int i, int j, double w, int threads) {
    RequireMemory(static_cast<std::uint64_t>(N) * N * sizeof(double));
    WeightMatrix rows = WeightMatrix::Reals(N);
    SplitRange(N, threads, [&](int begin, int end) {
        for (int a = begin; a < end; ++a) {
            double* row = rows.ValueRow(a);
            for (int b = 0; b < N; ++b)
                row[b] = a == b ? 0.0 : Weight(a, b);
        }
    });
    rows.Set(i, j, w);
    return std::make_unique<RowsCoupling>(std::move(rows));
}

std::unique_ptr<WeightItems> PseudoInverseCoupling::Items() const {
    return RealItems(*this, N);
}

int PseudoInverseCoupling::PatternValue(int k, int i) const {
    if (k < 0 || k >= P || i < 0 || i >= N)
        throw std::out_of_range("Net: no such learned pattern");
    return Bit(k, i) ? 1 : -1;
}

} // namespace ormasto
