// SPDX-License-Identifier: GPL-3.0-or-later
// The 26 capital letters as the window draws them on a 10 x 10 grid, learned by each rule: which
// of them are fixed points, and how often each comes back exactly from 10 % noise.
#include "import/Letters.h"
#include "lab/Analysis.h"
#include "lab/Dynamics.h"
#include "lab/RuleCodes.h"
#include "model/Netz.h"
#include "model/Rule.h"
#include "platform/Random.h"

#include <QGuiApplication>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ormasto;

constexpr int Side = 10;
constexpr int Trials = 100; // for each letter
constexpr double NoisePercent = 10;
constexpr std::uint64_t Seed = 1;
const QString Letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

void Measure(const LearningRule& rule, const std::vector<std::vector<int>>& letters) {
    Net net(Side, Side);
    net.SetThreadLimit(1);
    net.ReplacePatterns(letters);
    net.LearnWeights(rule);
    std::string fixed;
    for (int k = 0; k <= net.PatternHigh(); ++k) {
        net.RecallPattern(k);
        if (net.Stable())
            fixed += Letters[k].toLatin1();
    }
    // A trial of letter k starts from it with exactly a tenth of the neurons flipped and runs
    // until stable; it counts where the final state is the letter itself, not its inverse.
    int recalled = 0, always = 0, mostly = 0;
    std::string alwaysLetters;
    for (int k = 0; k <= net.PatternHigh(); ++k) {
        int hits = 0;
        for (int t = 0; t < Trials; ++t) {
            SeededRandom random(SeededRandom::Derive(Seed, static_cast<std::uint64_t>(k),
                                                     static_cast<std::uint64_t>(t)));
            net.RecallPattern(k);
            Distort(net, NoisePercent, random);
            RunControl control;
            control.Draw = DrawFrom(random);
            RunUntilStable(net, control, DefaultUpdateCap(net));
            hits += StateOf(net) == letters[k];
        }
        recalled += hits;
        always += hits == Trials;
        mostly += 2 * hits >= Trials;
        if (hits == Trials)
            alwaysLetters += Letters[k].toLatin1();
    }
    const int count = net.PatternHigh() + 1;
    std::printf("%-14s fixed points %2d of %d (%s); from %.0f %% noise: %4d of %d trials "
                "recalled exactly (%.1f %%), %2d letters in all %d trials (%s), %2d in at least "
                "half\n",
                RuleCode(rule, net.NeuronCount()).c_str(), static_cast<int>(fixed.size()), count,
                fixed.empty() ? "none" : fixed.c_str(), NoisePercent, recalled, count * Trials,
                100.0 * recalled / (count * Trials), always, Trials,
                alwaysLetters.empty() ? "none" : alwaysLetters.c_str(), mostly);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<std::vector<int>> letters = LetterPatterns(Letters, Side, Side);
    const std::set<std::vector<int>> distinct(letters.begin(), letters.end());
    std::printf("The %d letters %s on %d x %d (%zu distinct patterns), %d trials a letter, seed "
                "%llu\n",
                static_cast<int>(letters.size()), qPrintable(Letters), Side, Side, distinct.size(),
                Trials, static_cast<unsigned long long>(Seed));
    for (const LearningRule& rule :
         {LearningRule{RuleKind::Hebb}, LearningRule{RuleKind::PseudoInverse},
          LearningRule{RuleKind::Storkey}, LearningRule{RuleKind::DensePolynomial, 3},
          LearningRule{RuleKind::DenseExponential, 3, 0}})
        Measure(rule, letters);
    return 0;
}
