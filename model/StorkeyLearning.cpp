// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/StorkeyLearning.h"

#include "model/Threads.h"
#include "platform/Memory.h"

#include <algorithm>
#include <stdexcept>

namespace ormasto {

namespace {

/* Rows between two looks at the cancel flag, summed together over a tile of columns. */
constexpr int CancelRows = 64;
/* Columns of a tile: 2 P tiles of xi_t and g_t, 200 KB for P = 50, stay in a core's cache. */
constexpr int Tile = 256;

double Dot(const double* a, const double* b, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

/* row[j] = 0 + the sum of xi_t(i) g_t(j) + g_t(i) xi_t(j) for j in from..to-1, t in order, four
   at a time so that the row is read and written once per four patterns. xi and g are
   pattern-major. The row is written before it is read: a read of fresh zeroed memory maps the
   shared zero page, and the write after it costs a copy and a flush of every core's TLB. */
void AddTerms(double* row, const double* xi, const double* g, int n, int p, int i, int from,
              int to) {
    const auto at = [n](int t) { return static_cast<std::size_t>(t) * n; };
    int t = 0;
    bool fresh = true;
    for (; t + 4 <= p; t += 4, fresh = false) {
        const double *x0 = xi + at(t), *x1 = x0 + n, *x2 = x1 + n, *x3 = x2 + n;
        const double *g0 = g + at(t), *g1 = g0 + n, *g2 = g1 + n, *g3 = g2 + n;
        const double xi0 = x0[i], xi1 = x1[i], xi2 = x2[i], xi3 = x3[i];
        const double gi0 = g0[i], gi1 = g1[i], gi2 = g2[i], gi3 = g3[i];
        for (int j = from; j < to; ++j) {
            double w = fresh ? 0.0 : row[j];
            w += xi0 * g0[j] + gi0 * x0[j];
            w += xi1 * g1[j] + gi1 * x1[j];
            w += xi2 * g2[j] + gi2 * x2[j];
            w += xi3 * g3[j] + gi3 * x3[j];
            row[j] = w;
        }
    }
    for (; t < p; ++t, fresh = false) {
        const double *x0 = xi + at(t), *g0 = g + at(t);
        const double xi0 = x0[i], gi0 = g0[i];
        for (int j = from; j < to; ++j)
            row[j] = (fresh ? 0.0 : row[j]) + (xi0 * g0[j] + gi0 * x0[j]);
    }
}

} // namespace

/* Before the diagonal is set to 0, every step adds (1/N)(xi xi^T - xi h^T - h xi^T) =
   (1/N)(xi g^T + g xi^T), g = xi / 2 - h, to the weights scaled by a = 1 + 2/N, and the diagonal
   is replaced as a whole: so after pattern t-1, W = A - diag(A) with
   A = sum over s < t of a^(t-1-s) / N (xi_s g_s^T + g_s xi_s^T). The fields h_t = W xi_t come
   from that sum in O(N t), and the N^2 weights are written once at the end, in O(N^2 P) but
   without a pass over them per pattern. */
std::unique_ptr<RowsCoupling> LearnStorkey(const std::vector<std::vector<int>>& patterns, int n,
                                           int threads, const std::atomic<bool>* cancel) {
    for (const auto& pattern : patterns)
        for (const int v : pattern)
            if (v != 1 && v != -1)
                throw std::invalid_argument(
                    "Storkeys Regel lernt nur aus Mustern mit den Werten +1 und -1.");
    const int p = static_cast<int>(patterns.size());
    const auto un = static_cast<std::uint64_t>(n);
    RequireMemory(un * un * sizeof(double) + (2 * static_cast<std::uint64_t>(p) + 3) * un * 8);
    WeightMatrix rows = WeightMatrix::Reals(n);
    const auto cancelled = [cancel] {
        return cancel != nullptr && cancel->load(std::memory_order_relaxed);
    };

    const double size = n;
    const double a = 1 + 2 / size;
    std::vector<double> power(p + 1, 1.0); // a^k
    for (int k = 1; k <= p; ++k)
        power[k] = power[k - 1] * a;
    // xi_t and g_t, pattern-major; g_t later scaled to its final factor a^(P-1-t) / N.
    std::vector<double> xi(static_cast<std::size_t>(p) * n);
    std::vector<double> g(static_cast<std::size_t>(p) * n);
    std::vector<double> diagonal(n, 0.0); // of A
    std::vector<double> h(n);
    for (int t = 0; t < p; ++t) {
        if (cancelled())
            return nullptr;
        double* x = xi.data() + static_cast<std::size_t>(t) * n;
        std::copy(patterns[t].begin(), patterns[t].end(), x);
        std::fill(h.begin(), h.end(), 0.0);
        for (int s = 0; s < t; ++s) {
            const double* xs = xi.data() + static_cast<std::size_t>(s) * n;
            const double* gs = g.data() + static_cast<std::size_t>(s) * n;
            const double factor = power[t - 1 - s] / size;
            const double alpha = factor * Dot(gs, x, n);
            const double beta = factor * Dot(xs, x, n);
            for (int i = 0; i < n; ++i)
                h[i] += alpha * xs[i] + beta * gs[i];
        }
        double* gt = g.data() + static_cast<std::size_t>(t) * n;
        for (int i = 0; i < n; ++i) {
            h[i] -= diagonal[i] * x[i];
            gt[i] = x[i] / 2 - h[i];
            diagonal[i] = a * diagonal[i] + (1 - 2 * x[i] * h[i]) / size;
        }
    }
    for (int t = 0; t < p; ++t) {
        const double factor = power[p - 1 - t] / size;
        double* gt = g.data() + static_cast<std::size_t>(t) * n;
        for (int i = 0; i < n; ++i)
            gt[i] *= factor;
    }

    // w(i, j) = sum over t of (xi_t(i) g_t(j) + g_t(i) xi_t(j)), added in the order of t: each
    // term reads the same for (i, j) and (j, i), so W is symmetric to the bit, on any number of
    // threads. The columns go in tiles whose xi_t and g_t the core's own cache holds while a
    // block of rows is summed.
    std::atomic<bool> stopped = false;
    SplitRange(n, threads, [&](int begin, int end) {
        for (int first = begin; first < end; first += CancelRows) {
            if (cancelled()) {
                stopped = true;
                return;
            }
            const int last = std::min(end, first + CancelRows);
            for (int from = 0; from < n; from += Tile) {
                const int to = std::min(n, from + Tile);
                for (int i = first; i < last; ++i)
                    AddTerms(rows.ValueRow(i), xi.data(), g.data(), n, p, i, from, to);
            }
            for (int i = first; i < last; ++i)
                rows.ValueRow(i)[i] = 0;
        }
    });
    if (stopped)
        return nullptr;
    return std::make_unique<RowsCoupling>(std::move(rows), RowsCoupling::Origin::Storkey);
}

} // namespace ormasto
