// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/HebbCoupling.h"

#include "model/RowsCoupling.h"
#include "model/Updates.h"
#include "model/WeightItems.h"
#include "platform/Memory.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <new>

namespace ormasto {

namespace {

/* Counting the pairs of learned weights for the weight text's exact size takes at most about
   this many steps (a second or so); more, and the size is an upper bound. */
constexpr std::uint64_t CountingWork = std::uint64_t{1} << 28;

bool Odd(int s) {
    return s != 1 && s != -1;
}

/* The items of binary learned patterns: one text per distance. */
class Distances final : public WeightItems {
public:
    Distances(const HebbWeights& hebb, int n) : Hebb(hebb), Size(FixedTextSize(n)) {
        std::uint64_t longest = 0;
        for (int d = 0; d <= hebb.Count(); ++d) {
            Texts.emplace_back(" ");
            Texts.back().append(FloatToStr(hebb.Quotient(d)));
            longest = std::max<std::uint64_t>(longest, Texts.back().size());
        }
        const std::vector<std::uint64_t> pairs = hebb.PairDistances(CountingWork);
        if (pairs.empty()) {
            const auto u = static_cast<std::uint64_t>(n);
            Size += u * (u - 1) / 2 * longest;
            return;
        }
        for (std::size_t d = 0; d < pairs.size(); ++d)
            Size += pairs[d] * Texts[d].size();
    }
    std::uint64_t TextSize() const override { return Size; }
    void AppendLower(std::string& text, int i) const override {
        for (int j = 0; j < i; ++j)
            text += Texts[Hebb.Distance(i, j)];
    }

private:
    const HebbWeights& Hebb;
    std::vector<std::string> Texts; // a blank and the text, by distance
    std::uint64_t Size;
};

} // namespace

HebbCoupling::HebbCoupling(int n) : N(n), Hebb(n) {}

HebbCoupling::HebbCoupling(const std::vector<std::vector<int>>& patterns,
                           const std::vector<int>& state, int threads)
    : N(static_cast<int>(state.size())), Hebb(patterns, N), OverlapValues(patterns.size()),
      OddStates(static_cast<int>(std::count_if(state.begin(), state.end(), Odd))) {
    Hebb.CountOverlaps(state, OverlapValues);
    if (Hebb.Count() > N || !Hebb.Binary()) {
        try {
            RequireMemory(WeightMatrix::BytesFor(N));
            Beside.emplace(N);
            Beside->Learn(patterns, threads);
        } catch (const std::bad_alloc&) {
            Beside.reset();
        }
    }
}

std::unique_ptr<HebbCoupling> HebbCoupling::Learn(const std::vector<std::vector<int>>& patterns,
                                                  const std::vector<int>& state, int threads) {
    RequireMemory(HebbWeights::BytesFor(patterns, static_cast<int>(state.size())) +
                  patterns.size() * sizeof(std::int64_t));
    return std::unique_ptr<HebbCoupling>(new HebbCoupling(patterns, state, threads));
}

std::unique_ptr<Coupling> HebbCoupling::Clone() const {
    return std::make_unique<HebbCoupling>(*this);
}

std::string HebbCoupling::Description() const {
    return "Hebb";
}

std::uint64_t HebbCoupling::Bytes() const {
    return Hebb.Bytes() + OverlapValues.size() * sizeof(std::int64_t) +
           (Beside ? Beside->Bytes() : 0);
}

void HebbCoupling::Follow(int i, int before, int after) {
    OddStates += static_cast<int>(Odd(after)) - static_cast<int>(Odd(before));
    Hebb.Move(i, before, after, OverlapValues);
}

void HebbCoupling::Run(Updates& run, std::int64_t steps) {
    if (Beside)
        run.ByRows(*this, *Beside, steps);
    else
        run.Sequential(*this, steps);
}

/* Exact in whole numbers: sum over i != j of S(i, j) s(i) s(j) = sum over k of m_k^2 - P N, each
   m_k^2 - N lies within -N..N^2, and P N^2 fits into 128 bits for every network that fits into
   memory; one rounding at the end. */
double HebbCoupling::PairEnergy(const std::vector<int>&) const {
    __int128 sum = 0;
    for (const std::int64_t m : OverlapValues)
        sum += static_cast<__int128>(m) * m - N;
    return -static_cast<double>(sum) / (2.0 * N);
}

double HebbCoupling::PairEnergyAfterFlip(int, double, const std::vector<int>& state) const {
    return PairEnergy(state);
}

double HebbCoupling::Weight(int i, int j) const {
    return Beside ? Beside->Get(i, j) : Hebb.Weight(i, j);
}

bool HebbCoupling::SetWeight(int, int, double) {
    return false;
}

std::unique_ptr<Coupling> HebbCoupling::ExplicitWith(int i, int j, double w, int threads) {
    if (Beside) {
        Beside->Set(i, j, w);
        return std::make_unique<RowsCoupling>(std::move(*Beside));
    }
    RequireMemory(WeightMatrix::BytesFor(N) +
                  static_cast<std::uint64_t>(N) * Hebb.Count() * sizeof(int));
    WeightMatrix rows(N); // all 0, the weights of no patterns, in pages not yet touched
    if (Hebb.Count() > 0)
        rows.Learn(Hebb.Patterns(), threads);
    rows.Set(i, j, w);
    return std::make_unique<RowsCoupling>(std::move(rows));
}

std::unique_ptr<WeightItems> HebbCoupling::Items() const {
    if (Beside)
        return RowItems(*Beside, *this, N);
    if (Hebb.Binary())
        return std::make_unique<Distances>(Hebb, N);
    return RealItems(*this, N);
}

} // namespace ormasto
