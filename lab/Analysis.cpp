// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Analysis.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace ormasto {

// Measures a network's current state against its stored patterns and puts the findings into German
// sentences. Analyse takes one copy of the state, matches every pattern against it and adds energy
// and stability; NameState classifies that result and StateNameText words it. Separately,
// PackPatterns turns the patterns into bit rows, and SimilarityText words the closest pair of a
// finished comparison. Neurons are numbered row by row, i = y * columns + x, and state copy,
// overlap and packed bits must keep to that one order.
std::vector<int> StateOf(const Net& net) {
    std::vector<int> state;
    state.reserve(net.NeuronCount());
    for (int y = 0; y <= net.HighY(); ++y)
        for (int x = 0; x <= net.HighX(); ++x)
            state.push_back(net.GetNeuron(x, y));
    return state;
}

// i runs along in the order StateOf fills, so state needs one value for each neuron; its length is
// not checked here. With values of +1 and -1 an agreeing neuron adds 1 and a differing one takes 1
// away.
std::int64_t PatternOverlap(const Net& net, int k, const std::vector<int>& state) {
    std::int64_t m = 0;
    int i = 0;
    for (int y = 0; y <= net.HighY(); ++y)
        for (int x = 0; x <= net.HighX(); ++x)
            m += net.PatternValue(k, x, y) * state[i++];
    return m;
}

double PairEnergy(const Net& net) {
    return net.PairEnergy();
}

double Energy(const Net& net) {
    return net.Energy();
}

Analysis Analyse(const Net& net) {
    const std::vector<int> state = StateOf(net);
    const int n = net.NeuronCount();
    Analysis analysis;
    analysis.Energy = net.Energy();
    analysis.Patterns.resize(net.PatternHigh() + 1);
    // Above every possible distance (0 to n), so pattern 0 always replaces it; without patterns
    // the loop never runs and Nearest stays -1.
    int nearest = n + 1;
    for (int k = 0; k <= net.PatternHigh(); ++k) {
        PatternMatch& match = analysis.Patterns[k];
        match.Overlap = PatternOverlap(net, k, state);
        match.Share = static_cast<double>(match.Overlap) / n;
        // m is agreeing minus differing neurons and n their sum, so n - m is even and the division
        // exact: n = 100 and m = 40 give distance 30 and inverse distance 70.
        match.Distance = static_cast<int>((n - match.Overlap) / 2);
        match.InverseDistance = n - match.Distance;
        if (match.Distance < nearest) {
            nearest = match.Distance;
            analysis.Nearest = k;
            analysis.NearestInverse = false;
        }
        // Strictly less, as above: at m = 0 both distances are n / 2 and the pattern itself keeps
        // its place.
        if (match.InverseDistance < nearest) {
            nearest = match.InverseDistance;
            analysis.Nearest = k;
            analysis.NearestInverse = true;
        }
    }
    analysis.Unstable = net.UnstableCount();
    return analysis;
}

// Searches all patterns for equality before any inverse, so it can differ from Analysis::Nearest:
// if pattern 3 is the inverse of pattern 0 and the state equals pattern 3, Nearest is 0 with
// NearestInverse set, but the name is pattern 3.
StateName NameState(const Analysis& analysis) {
    const int count = static_cast<int>(analysis.Patterns.size());
    if (count == 0)
        return {};
    for (int k = 0; k < count; ++k)
        if (analysis.Patterns[k].Distance == 0)
            return {StateName::Kind::Pattern, k};
    for (int k = 0; k < count; ++k)
        if (analysis.Patterns[k].InverseDistance == 0)
            return {StateName::Kind::Inverse, k};
    // The sign is dropped because an inverse counts as near too: m = -60 beats m = 40.
    int nearest = 0;
    for (int k = 1; k < count; ++k)
        if (std::llabs(analysis.Patterns[k].Overlap) >
            std::llabs(analysis.Patterns[nearest].Overlap))
            nearest = k;
    return {analysis.Stable() ? StateName::Kind::Spurious : StateName::Kind::Unsettled, nearest};
}

std::string StateNameText(const StateName& name) {
    const std::string k = std::to_string(name.Pattern);
    switch (name.What) {
    case StateName::Kind::None:
        return {};
    case StateName::Kind::Pattern:
        return "gespeichertes Muster " + k;
    case StateName::Kind::Inverse:
        return "Inverse von Muster " + k;
    case StateName::Kind::Spurious:
        return "Scheinzustand (kein gespeichertes Muster), am nächsten an Muster " + k;
    case StateName::Kind::Unsettled:
        return "nicht stabil, am nächsten an Muster " + k;
    }
    return {};
}

// With 10 columns, x = 5 and y = 7 give i = 75: bit 11 of the pattern's word 1.
bool PatternBits::Active(int k, int x, int y) const {
    const std::size_t i = static_cast<std::size_t>(y) * Columns + x;
    return (Bits[static_cast<std::size_t>(k) * Words + i / 64] >> (i % 64)) & 1u;
}

PatternBits PackPatterns(const Net& net) {
    PatternBits packed;
    packed.Columns = net.HighX() + 1;
    packed.Rows = net.HighY() + 1;
    // Rounded up: 100 neurons take 2 words, the last with 28 spare bits.
    packed.Words = (net.NeuronCount() + 63) / 64;
    packed.Bits.assign(static_cast<std::size_t>(net.PatternHigh() + 1) * packed.Words, 0);
    for (int k = 0; k <= net.PatternHigh(); ++k) {
        std::uint64_t* words = packed.Bits.data() + static_cast<std::size_t>(k) * packed.Words;
        const std::span<const int> values = net.PatternValues(k);
        // A word at a time in a register: the analysis packs every pattern after every click.
        for (int w = 0; w < packed.Words; ++w) {
            const std::size_t from = static_cast<std::size_t>(w) * 64;
            const std::size_t to = std::min(values.size(), from + 64);
            std::uint64_t word = 0;
            // Widened to 64 bits before the shift; an int could not be shifted by up to 63.
            for (std::size_t i = from; i < to; ++i)
                word |= std::uint64_t{values[i] == 1} << (i - from);
            words[w] = word;
        }
    }
    return packed;
}

namespace {

/* share / n in whole percent, rounded, but 100 only for all of n: 0 < share <= n. */
std::string Percent(std::int64_t share, std::int64_t n) {
    // Adding half the divisor rounds to nearest: 2 of 3 gives 403 / 6 = 67.
    std::int64_t percent = (200 * share + n) / (2 * n);
    // 9999 of 10000 would round to 100 and read as full agreement.
    if (percent == 100 && share < n)
        percent = 99;
    return std::to_string(percent) + " %";
}

} // namespace

std::string SimilarityText(const PatternSimilarity& similarity) {
    if (similarity.First < 0)
        return {};
    const std::int64_t n = similarity.Neurons;
    const std::int64_t dot = similarity.Dot(similarity.First, similarity.Second);
    const std::string pair =
        "Muster " + std::to_string(similarity.First) + " und " + std::to_string(similarity.Second);
    // This pair has the largest |D|, so a zero here means every pair is at zero.
    if (dot == 0)
        return "Die Muster sind paarweise orthogonal; die Hebb-Regel trennt sie am besten.";
    if (dot == n)
        return pair + " sind gleich; die Hebb-Regel kann sie nicht unterscheiden.";
    if (dot == -n)
        return "Muster " + std::to_string(similarity.Second) + " ist die Inverse von Muster " +
               std::to_string(similarity.First) +
               "; die Hebb-Regel speichert beide als dasselbe Muster.";
    const std::int64_t size = std::llabs(dot);
    // Agreeing neurons for a positive overlap, differing ones for a negative: (N + |D|) / 2.
    const std::string share = Percent((n + size) / 2, n);
    std::string text = dot > 0 ? pair + " stimmen zu " + share + " überein; "
                               : pair + " sind zu " + share + " gegensätzlich; ";
    // Compared in whole numbers, not by the rounded percentage: |D| of at least n / 2 means a
    // share of at least 75 %.
    if (2 * size >= n)
        return text + (dot > 0 ? "die Hebb-Regel verwechselt sie leicht."
                               : "die Hebb-Regel verwechselt das eine leicht mit der Inversen "
                                 "des anderen.");
    // |D| of at least n / 5, a share from 60 %: n = 100 and D = -20 give 60 % opposed.
    if (5 * size >= n)
        return text + (dot > 0 ? "die Hebb-Regel kann sie verwechseln."
                               : "die Hebb-Regel kann das eine mit der Inversen des anderen "
                                 "verwechseln.");
    return text + "sie stören einander kaum.";
}

} // namespace ormasto
