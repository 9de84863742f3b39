// SPDX-License-Identifier: GPL-3.0-or-later
// Between a network and the value of its file.
#include "storage/NetFile.h"

#include "model/Netz.h"
#include "model/RuleTable.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace ormasto {

namespace {

/* `where` names the grid, as in "Im Zustand". */
template <class Value> Grid GridOf(const Net& net, Value value, const std::string& where) {
    // Entries follow the neuron index i = x + y * X, the order that SetGrid reads back and that a
    // file prints row by row.
    Grid grid(static_cast<std::size_t>(net.NeuronCount()));
    for (int i = 0; i < net.NeuronCount(); ++i) {
        const int s = value(i);
        // Tested while still an int: the cast to std::int8_t below would turn 257 into 1 and let a
        // wrong value pass as a state.
        if (s != 1 && s != -1)
            throw StorageError("Das Netz lässt sich nicht speichern: " + where + " hat Neuron " +
                               std::to_string(i) + " (x = " + std::to_string(net.IndexToX(i)) +
                               ", y = " + std::to_string(net.IndexToY(i)) + ") den Wert " +
                               std::to_string(s) +
                               "; eine Netzdatei hält nur die Zustände +1 und -1.");
        grid[i] = static_cast<std::int8_t>(s);
    }
    return grid;
}

void SetGrid(Net& net, const Grid& grid) {
    for (int i = 0; i < net.NeuronCount(); ++i)
        net.SetNeuron(net.IndexToX(i), net.IndexToY(i), grid[i]);
}

// StorePattern takes no more than an index, so a pattern reaches the network through its neuron
// states. The states that were there are lost, and the last pattern stays in them.
void StorePatterns(Net& net, const std::vector<Grid>& patterns) {
    net.InitPatterns(static_cast<int>(patterns.size()));
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        SetGrid(net, patterns[k]);
        net.StorePattern(static_cast<int>(k));
    }
}

/* The rule with only the parameter its kind reads, which is all that a file holds. */
LearningRule FileRule(const LearningRule& rule) {
    // The other parameters keep their defaults, so two rules that differ only in a parameter their
    // kind does not read are saved as the same rule.
    LearningRule kept{.Kind = rule.Kind};
    if (const RuleParameter* parameter = EntryOf(rule).Parameter)
        parameter->Set(kept, parameter->Get(rule));
    return kept;
}

} // namespace

NetFile NetFileOf(const Net& net, int fieldSize) {
    NetFile file;
    file.X = net.HighX() + 1;
    file.Y = net.HighY() + 1;
    file.FieldSize = fieldSize;
    file.StepFactor = net.GetStepFactor();
    file.State = GridOf(
        net, [&](int i) { return net.GetNeuron(net.IndexToX(i), net.IndexToY(i)); }, "Im Zustand");
    for (int k = 0; k <= net.PatternHigh(); ++k)
        file.Patterns.push_back(GridOf(
            net, [&](int i) { return net.PatternValue(k, net.IndexToX(i), net.IndexToY(i)); },
            "In Muster " + std::to_string(k)));
    file.Thresholds.resize(static_cast<std::size_t>(net.NeuronCount()));
    for (int i = 0; i < net.NeuronCount(); ++i)
        file.Thresholds[i] = net.Threshold(i);
    const std::optional<LearningRule> rule = net.LearnedRule();
    // A kind without a word in the file format, or weights that no rule learned, goes out as
    // explicit weights instead.
    file.WeightsLearned = rule && EntryOf(*rule).FileWord != nullptr;
    if (file.WeightsLearned) {
        file.Rule = FileRule(*rule);
        for (int k = 0; k < net.LearnedPatternCount(); ++k)
            file.LearnedPatterns.push_back(GridOf(
                net, [&](int i) { return net.LearnedPatternValue(k, i); },
                "Im Muster " + std::to_string(k) + ", aus dem die Gewichte gelernt sind,"));
    } else {
        const int n = net.NeuronCount();
        // The cast comes before the product: for 50000 neurons, n * (n - 1) is 2499950000, more
        // than a 32-bit int holds.
        file.Weights.reserve(static_cast<std::size_t>(n) * (n - 1) / 2);
        // Row by row, so that w(j, i) lands at i * (i - 1) / 2 + j: with four neurons, w(1, 3) is
        // entry 4.
        for (int i = 1; i < n; ++i)
            for (int j = 0; j < i; ++j)
                file.Weights.push_back(net.GetWeight(j, i));
    }
    return file;
}

std::unique_ptr<Net> MakeNetOf(const NetFile& file) {
    // The array accesses below rely on the sizes checked here; no index is tested again.
    file.CheckShape();
    auto net = std::make_unique<Net>(file.X, file.Y);
    if (file.WeightsLearned) {
        // Through the network's own learning, so that the weights come out bit for bit as they
        // were learned; even from no patterns, so that the network holds the rule it was saved
        // with.
        StorePatterns(*net, file.LearnedPatterns);
        try {
            net->LearnWeights(file.Rule);
        } catch (const std::invalid_argument& error) {
            // CheckShape's std::invalid_argument passes to the caller as it is; just the refusal
            // by the learning becomes a StorageError.
            throw StorageError("Die Gewichte lassen sich nicht nach der Regel „" +
                               RuleName(file.Rule, file.NeuronCount()) +
                               "“ lernen: " + error.what());
        }
    } else {
        const int n = file.NeuronCount();
        std::size_t at = 0;
        for (int i = 1; i < n; ++i)
            for (int j = 0; j < i; ++j)
                net->SetWeight(j, i, file.Weights[at++]);
    }
    // Replaces the patterns learned from by the current ones. The state follows, since storing
    // patterns overwrites it.
    StorePatterns(*net, file.Patterns);
    SetGrid(*net, file.State);
    for (int i = 0; i < file.NeuronCount(); ++i)
        net->SetThreshold(i, file.Thresholds[i]);
    net->SetStepFactor(file.StepFactor);
    return net;
}

} // namespace ormasto
