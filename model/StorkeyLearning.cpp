// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/StorkeyLearning.h"

#include "model/Threads.h"
#include "platform/Memory.h"

#include <stdexcept>

namespace ormasto {

namespace {

/* Rows between two looks at the cancel flag. */
constexpr int CancelRows = 64;

} // namespace

std::unique_ptr<RowsCoupling> LearnStorkey(const std::vector<std::vector<int>>& patterns, int n,
                                           int threads, const std::atomic<bool>* cancel) {
    for (const auto& pattern : patterns)
        for (const int v : pattern)
            if (v != 1 && v != -1)
                throw std::invalid_argument(
                    "Storkeys Regel lernt nur aus Mustern mit den Werten +1 und -1.");
    const auto un = static_cast<std::uint64_t>(n);
    RequireMemory(un * un * sizeof(double) + 4 * un * sizeof(double));
    WeightMatrix rows = WeightMatrix::Reals(n);
    const int p = static_cast<int>(patterns.size());
    // The field h = W xi of the pattern to come, summed while the rows are written for the one
    // before, so that each pattern costs one pass over the N^2 weights.
    std::vector<double> field(n, 0.0);
    std::vector<double> next(n, 0.0);
    std::vector<double> xi(n);
    std::vector<double> coming(n);
    std::atomic<bool> stopped = false;
    const double size = n;
    for (int k = 0; k < p; ++k) {
        if (cancel != nullptr && cancel->load())
            return nullptr;
        for (int j = 0; j < n; ++j) {
            xi[j] = patterns[k][j];
            coming[j] = k + 1 < p ? patterns[k + 1][j] : 0.0;
        }
        SplitRange(n, threads, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                if ((i - begin) % CancelRows == 0 && cancel != nullptr &&
                    cancel->load(std::memory_order_relaxed)) {
                    stopped = true;
                    return;
                }
                double* row = rows.ValueRow(i);
                const double xi_i = xi[i];
                const double h_i = field[i];
                double sum = 0;
                const auto update = [&](int from, int to) {
                    for (int j = from; j < to; ++j) {
                        const double w = row[j];
                        // xi_i h_j + h_i xi_j reads the same for (i, j) and (j, i): W stays
                        // symmetric to the bit.
                        const double cross = xi_i * field[j] + h_i * xi[j];
                        const double updated = w + (2 * w + xi_i * xi[j] - cross) / size;
                        row[j] = updated;
                        sum += updated * coming[j];
                    }
                };
                update(0, i);
                update(i + 1, n);
                next[i] = sum;
            }
        });
        if (stopped)
            return nullptr;
        field.swap(next);
    }
    return std::make_unique<RowsCoupling>(std::move(rows), RowsCoupling::Origin::Storkey);
}

} // namespace ormasto
