// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Recording.h"

#include <algorithm>
#include <stdexcept>

namespace ormasto {

// Packs states into bits, 64 neurons to a word, and rebuilds a recorded position by copying a
// checkpoint and toggling one bit per later flip. The constructor stores the start as checkpoint 0
// with update base 0, so both lists hold an entry before the first flip. From then on Flip
// appends, and the lookups here only read. Update numbers are kept as differences and summed on
// from a checkpoint's base.
Recording::Recording(const std::vector<int>& start, std::int64_t limit)
    : N(static_cast<int>(start.size())), Words((start.size() + 63) / 64),
      Limit(std::max<std::int64_t>(limit, 0)), Bits(Words, 0) {
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (start[i] != 1 && start[i] != -1)
            throw std::invalid_argument("Recording: a state other than +1 or -1");
        if (start[i] == 1)
            Bits[i >> 6] |= std::uint64_t{1} << (i & 63);
    }
    Checkpoints = Bits;
    Bases.push_back(0);
}

void Recording::StateAt(std::int64_t k, std::vector<int>& state) const {
    if (k < 0 || k > Count)
        throw std::out_of_range("Recording: a position outside the recording");
    // The checkpoint at or before k; one exactly at k may not be taken yet (the flip after it
    // takes it), so the last checkpoint is the latest one held.
    const std::int64_t c =
        std::min<std::int64_t>(k / CheckpointEvery, static_cast<std::int64_t>(Bases.size()) - 1);
    std::vector<std::uint64_t> bits(Checkpoints.begin() + static_cast<std::ptrdiff_t>(c * Words),
                                    Checkpoints.begin() +
                                        static_cast<std::ptrdiff_t>((c + 1) * Words));
    // With k = 65536 and no flip after it, c is still 0 and all 65536 flips are replayed; one flip
    // later c is 1 and this loop does nothing.
    for (std::int64_t j = c * CheckpointEvery; j < k; ++j) {
        const std::uint32_t i = Neurons[static_cast<std::size_t>(j)];
        bits[i >> 6] ^= std::uint64_t{1} << (i & 63);
    }
    state.resize(static_cast<std::size_t>(N));
    for (std::size_t i = 0; i < state.size(); ++i)
        state[i] = (bits[i >> 6] >> (i & 63)) & 1 ? 1 : -1;
}

std::vector<int> Recording::StateAt(std::int64_t k) const {
    std::vector<int> state;
    StateAt(k, state);
    return state;
}

int Recording::NeuronOf(std::int64_t j) const {
    if (j < 0 || j >= Count)
        throw std::out_of_range("Recording: a flip outside the recording");
    return static_cast<int>(Neurons[static_cast<std::size_t>(j)]);
}

std::int64_t Recording::StepOf(std::int64_t j) const {
    const std::uint32_t step = Steps[static_cast<std::size_t>(j)];
    if (step != Far)
        return step;
    // Flip adds to Wide in rising flip order, so it is sorted for the search. A step of Far is
    // stored together with its Wide entry, so the search finds exactly j and needs no check for
    // the end.
    const auto at =
        std::lower_bound(Wide.begin(), Wide.end(), j,
                         [](const auto& wide, std::int64_t flip) { return wide.first < flip; });
    return at->second;
}

std::int64_t Recording::UpdateAt(std::int64_t k) const {
    if (k < 0 || k > Count)
        throw std::out_of_range("Recording: a position outside the recording");
    if (k == 0)
        return 0;
    const std::int64_t j = k - 1; // the flip
    // Chosen from the flip j, not from k, so no clamp is needed: flip j itself made sure that
    // Bases[c] exists. For k = 65536, j is 65535 and c is 0, while k / CheckpointEvery would give
    // 1, perhaps not stored yet.
    const std::int64_t c = j / CheckpointEvery;
    std::int64_t u = Bases[static_cast<std::size_t>(c)];
    for (std::int64_t f = c * CheckpointEvery; f <= j; ++f)
        u += StepOf(f);
    return u;
}

// Counts capacity rather than size, so spare room is included until Compact gives it back.
std::uint64_t Recording::Bytes() const {
    return sizeof(*this) + Bits.capacity() * sizeof(Bits[0]) +
           Checkpoints.capacity() * sizeof(Checkpoints[0]) + Bases.capacity() * sizeof(Bases[0]) +
           Neurons.capacity() * sizeof(Neurons[0]) + Steps.capacity() * sizeof(Steps[0]) +
           Wide.capacity() * sizeof(Wide[0]);
}

void Recording::Compact() {
    Checkpoints.shrink_to_fit();
    Bases.shrink_to_fit();
    Neurons.shrink_to_fit();
    Steps.shrink_to_fit();
    Wide.shrink_to_fit();
}

} // namespace ormasto
