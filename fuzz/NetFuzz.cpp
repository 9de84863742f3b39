// SPDX-License-Identifier: GPL-3.0-or-later
// A sequence of network operations with arguments decoded from the bytes, run side by side on
// Net and on a plain reference written straight from the rules. After every call the two must
// agree on everything the network shows; a call that throws must have changed nothing, and it
// must throw exactly when its arguments are outside their ranges.
#include "model/Netz.h"
#include "platform/Memory.h"
#include "platform/NumberText.h"
#include "platform/Random.h"
#include "tests/support/LiteralNet.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ormasto;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

/* The literal reference and the ranges the rules give its arguments. */
struct Reference : LiteralNet {
    using LiteralNet::LiteralNet;
    bool Cell(int x, int y) const { return x >= 0 && x < X && y >= 0 && y < Y; }
    bool Index(int i) const { return i >= 0 && i < N; }
    // The highest pattern index is itself valid, hence <= here where the cells and neurons use <.
    bool Pattern(int k) const { return k >= 0 && k <= PatternHigh(); }

    // A new network counts as learned from no patterns, so this starts true with learnedPatterns
    // empty, and RequireAgree expects the same of Net.
    bool learned = true; // until SetWeight makes the weights explicit
    // Indexed [pattern][x][y]. It is a copy apart from Patterns, because storing a pattern after
    // learning must not change the overlaps.
    std::vector<std::vector<std::vector<int>>> learnedPatterns; // as the last learning found them

    /* m_k of the state with every pattern learned from, modulo 2^64. */
    std::int64_t Overlap(std::size_t k) const {
        // Neuron states may be any 32-bit value here, so the sum can leave 64 bits; unsigned
        // arithmetic wraps where signed overflow would be undefined. Neuron j lies at x = j % X, y
        // = j / X: with X = 3, neuron 5 is cell (2, 1).
        std::uint64_t m = 0;
        for (int j = 0; j < N; ++j)
            m += static_cast<std::uint64_t>(learnedPatterns[k][j % X][j / X]) *
                 static_cast<std::uint64_t>(Neuron(j));
        return static_cast<std::int64_t>(m);
    }
    int Unstable() const {
        int count = 0;
        for (int i = 0; i < N; ++i) {
            // Each neuron is tried on a fresh copy. Updating one shared copy would let the change
            // of neuron i influence the verdict on i + 1, and the count is about the present state
            // alone.
            LiteralNet probe = *this;
            count += probe.UpdateNeuron(i) != Neuron(i);
        }
        return count;
    }
};

// Compares the bit patterns: 0.0 and -0.0 differ, and a NaN equals itself when its bits are the
// same. With == both would come out the other way round.
bool SameReal(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reads the whole visible state through Net's getters, including all N * N weights. That is
// affordable after each step because Create keeps no network above 36 neurons, so at most 1296
// weights.
void RequireAgree(const Net& net, const Reference& ref) {
    Require(net.HighX() == ref.X - 1 && net.HighY() == ref.Y - 1);
    Require(net.NeuronCount() == ref.N);
    Require(net.GetStepFactor() == ref.StepFactor);
    for (int x = 0; x < ref.X; ++x)
        for (int y = 0; y < ref.Y; ++y)
            Require(net.GetNeuron(x, y) == ref.GetNeuron(x, y));
    Require(net.PatternHigh() == ref.PatternHigh());
    for (int k = 0; k <= ref.PatternHigh(); ++k)
        for (int x = 0; x < ref.X; ++x)
            for (int y = 0; y < ref.Y; ++y)
                Require(net.PatternValue(k, x, y) == ref.PatternValue(k, x, y));
    Require(net.HoldsHebbWeights() == ref.learned);
    Require(net.LearnedPatternCount() == static_cast<int>(ref.learnedPatterns.size()));
    Require(net.Overlaps().size() == ref.learnedPatterns.size());
    for (std::size_t k = 0; k < ref.learnedPatterns.size(); ++k) {
        Require(net.Overlaps()[k] == ref.Overlap(k));
        for (int i = 0; i < ref.N; ++i)
            Require(net.LearnedPatternValue(static_cast<int>(k), i) ==
                    ref.learnedPatterns[k][i % ref.X][i / ref.X]);
    }
    for (int i = 0; i < ref.N; ++i) {
        Require(SameReal(net.Threshold(i), ref.Thresholds[i]));
        // The diagonal has to be +0.0 to the bit, even after a SetWeight(i, i, w) that was
        // accepted.
        Require(SameReal(net.GetWeight(i, i), 0.0));
        for (int j = 0; j < ref.N; ++j)
            Require(SameReal(net.GetWeight(i, j), ref.GetWeight(i, j)));
    }
}

/* Mostly values around the valid ranges, now and then any 32-bit value. */
int Argument(FuzzedDataProvider& in) {
    const auto b = in.ConsumeIntegral<std::uint8_t>();
    // Gives -3 to 76, which covers the indices 0 to 35 of the largest grid and a margin on both
    // sides: b = 83 gives 0, b = 200 gives 37. The other 32 of the 256 byte values read a full
    // int.
    if (b < 224)
        return b % 80 - 3;
    return in.ConsumeIntegral<int>();
}

/* Small, or one of the edges: a grid side or a pattern count that can never be had (a product
   beyond 32 bits, or beyond the memory), a large one, or a negative one. */
int Size(FuzzedDataProvider& in, std::initializer_list<int> edges) {
    const auto b = in.ConsumeIntegral<std::uint8_t>();
    // Gives -1 to 6, each equally often since 240 is a multiple of 8. The bytes from 240 on pick
    // an edge: with four edges, b = 242 picks index 2.
    if (b < 240)
        return b % 8 - 1;
    return edges.begin()[b % edges.size()];
}

double Real(FuzzedDataProvider& in) {
    static constexpr std::array<double, 8> common{0.0, 0.5, -0.5, 1.0 / 3, -1.0, 0.25, 2.0, -0.0};
    const auto b = in.ConsumeIntegral<std::uint8_t>();
    if (b < 128)
        return common[b % common.size()];
    // Any 64 bits make a double, so NaNs, infinities and subnormals turn up as weights and
    // thresholds too.
    std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

enum class Outcome { Succeeds, Throws };

// Catches just the named exception type. Any other type escapes to the fuzzer and counts as a
// crash, so the kind of error is checked as well as its presence. A Require that fails inside the
// call aborts at once and is not taken for a throw.
template <class Exception, class Call> void Expect(Outcome outcome, Call call) {
    try {
        call();
    } catch (const Exception&) {
        Require(outcome == Outcome::Throws);
        return;
    }
    Require(outcome == Outcome::Succeeds);
}

Outcome When(bool valid) {
    return valid ? Outcome::Succeeds : Outcome::Throws;
}

/* Creates a network of the sizes read, or checks that the sizes are refused. */
void Create(FuzzedDataProvider& in, std::unique_ptr<Net>& net, std::optional<Reference>& ref) {
    // Two separate statements, so that x is read before y; the order of reads decides how an input
    // is decoded.
    const int x = Size(in, {IntMax, IntMin, 1 << 18, 1 << 20});
    const int y = Size(in, {IntMax, IntMin, 1 << 18, 1 << 20});
    if (x < 1 || y < 1) {
        Expect<std::invalid_argument>(Outcome::Throws, [&] { Net(x, y); });
        return;
    }
    // A network needs 20 bytes a neuron; one beyond 32 bits or beyond the memory fails. One that
    // fits but is too large for the reference is only created, where that is cheap.
    const std::int64_t n = static_cast<std::int64_t>(x) * y;
    // The product is taken in 64 bits, where two int sides fit. Testing against IntMax first also
    // keeps n * 20 from wrapping: IntMax * IntMax * 20 would exceed 64 bits, but the second test
    // is not reached then.
    if (n > IntMax || static_cast<std::uint64_t>(n) * 20 > AvailableMemory()) {
        Expect<std::bad_alloc>(Outcome::Throws, [&] { Net(x, y); });
        return;
    }
    // 36 is 6 x 6, the largest grid that the small sizes give. A side of 1 << 18 with the other
    // side 1 makes 262144 neurons and is created for a moment; with the other side 2 it is
    // skipped.
    if (n > 36) {
        if (n <= 300'000)
            Require(Net(x, y).NeuronCount() == n);
        return;
    }
    // Both are replaced together, so a non-null net means that ref holds its counterpart. The
    // refused and oversized cases above return earlier and leave the former pair in use.
    net = std::make_unique<Net>(x, y);
    ref.emplace(x, y);
}

// Runs one operation on both sides. The reference is changed only for valid arguments, so when Net
// refuses a call, the RequireAgree that follows also shows that the refusal changed nothing.
void Step(FuzzedDataProvider& in, Net& net, Reference& ref) {
    switch (in.ConsumeIntegralInRange(0, 21)) {
    case 0: {
        const int x = Argument(in), y = Argument(in);
        Expect<std::out_of_range>(When(ref.Cell(x, y)), [&] {
            const int s = net.GetNeuron(x, y);
            // The range is tested again before the reference is asked: should Net accept a bad
            // cell, this aborts instead of indexing the reference out of bounds.
            Require(ref.Cell(x, y) && s == ref.GetNeuron(x, y));
        });
        break;
    }
    case 1: {
        const int x = Argument(in), y = Argument(in);
        // Half the time any state that Argument gives, not just 1 and -1, so the sums have to cope
        // with large values.
        const int s = in.ConsumeBool() ? Argument(in) : (in.ConsumeBool() ? 1 : -1);
        Expect<std::out_of_range>(When(ref.Cell(x, y)), [&] { net.SetNeuron(x, y, s); });
        if (ref.Cell(x, y))
            ref.SetNeuron(x, y, s);
        break;
    }
    case 2: {
        const int column = Argument(in), row = Argument(in);
        // Columns and rows count from 1 here, unlike the x and y of the other calls.
        const bool valid = column >= 1 && column <= ref.X && row >= 1 && row <= ref.Y;
        Expect<std::out_of_range>(When(valid), [&] {
            const int got = net.ToggleNeuron(column, row);
            // The toggle of the reference happens inside the check, and only for a valid cell
            // because && stops before it.
            Require(valid && got == ref.ToggleNeuron(column, row));
        });
        break;
    }
    case 3: {
        const int i = Argument(in);
        Expect<std::out_of_range>(When(ref.Index(i)),
                                  [&] { Require(net.IndexToX(i) == i % ref.X); });
        Expect<std::out_of_range>(When(ref.Index(i)),
                                  [&] { Require(net.IndexToY(i) == i / ref.X); });
        break;
    }
    case 4: {
        const int p = Size(in, {IntMax, IntMin});
        if (p < 0) {
            Expect<std::invalid_argument>(Outcome::Throws, [&] { net.InitPatterns(p); });
        } else if (p == IntMax) {
            // The reference is left alone, so the former patterns must survive the failed
            // allocation.
            Expect<std::bad_alloc>(Outcome::Throws, [&] { net.InitPatterns(p); });
        } else {
            // Here p is 0 to 6; 0 is valid and leaves no patterns.
            net.InitPatterns(p);
            ref.InitPatterns(p);
        }
        break;
    }
    case 5: {
        const int k = Argument(in);
        Expect<std::out_of_range>(When(ref.Pattern(k)), [&] { net.StorePattern(k); });
        if (ref.Pattern(k))
            ref.StorePattern(k);
        break;
    }
    case 6: {
        const int k = Argument(in);
        Expect<std::out_of_range>(When(ref.Pattern(k)), [&] { net.RecallPattern(k); });
        if (ref.Pattern(k))
            ref.RecallPattern(k);
        break;
    }
    case 7: {
        const int k = Argument(in), x = Argument(in), y = Argument(in);
        const bool valid = ref.Pattern(k) && ref.Cell(x, y);
        Expect<std::out_of_range>(When(valid), [&] {
            const int s = net.PatternValue(k, x, y);
            Require(valid && s == ref.PatternValue(k, x, y));
        });
        break;
    }
    case 8: {
        const int i = Argument(in), j = Argument(in);
        const bool valid = ref.Index(i) && ref.Index(j);
        Expect<std::out_of_range>(When(valid), [&] {
            const double w = net.GetWeight(i, j);
            Require(valid && SameReal(w, ref.GetWeight(i, j)));
        });
        break;
    }
    case 9: {
        const int i = Argument(in), j = Argument(in);
        const double w = Real(in);
        const bool valid = ref.Index(i) && ref.Index(j);
        Expect<std::out_of_range>(When(valid), [&] { net.SetWeight(i, j, w); });
        // Setting a diagonal weight is accepted but has no effect: the weight stays 0 and the
        // network still counts as learned. Any other weight makes the weights explicit and drops
        // the learned patterns, even if the value is the one already there.
        if (valid && i != j) {
            ref.SetWeight(i, j, w);
            ref.learned = false;
            ref.learnedPatterns.clear();
        }
        break;
    }
    case 10: {
        net.LearnWeights();
        ref.LearnWeights();
        ref.learned = true;
        // A copy, so that later StorePattern and InitPatterns calls leave the learned patterns and
        // their overlaps as they were.
        ref.learnedPatterns = ref.Patterns;
        break;
    }
    case 11: {
        const int i = Argument(in);
        const double t = Real(in);
        Expect<std::out_of_range>(When(ref.Index(i)), [&] { net.SetThreshold(i, t); });
        if (ref.Index(i))
            ref.SetThreshold(i, t);
        break;
    }
    case 12: {
        const double t = Real(in);
        net.SetAllThresholds(t);
        ref.SetAllThresholds(t);
        break;
    }
    case 13: {
        const int i = Argument(in);
        Expect<std::out_of_range>(When(ref.Index(i)), [&] {
            const int s = net.UpdateNeuron(i);
            Require(ref.Index(i) && s == ref.UpdateNeuron(i));
        });
        break;
    }
    case 14: {
        // Both draw the same neuron from the one generator, seeded alike.
        const auto seed = in.ConsumeIntegral<std::uint64_t>();
        RandSeed(seed);
        net.RandomStep();
        RandSeed(seed);
        ref.RandomStep();
        break;
    }
    case 15: {
        // A run as long as the step factor asks for can take hours; runs that end in a
        // moment are checked.
        const std::int64_t steps = static_cast<std::int64_t>(ref.StepFactor) * ref.N;
        Require(net.StepCount() == steps);
        // With 36 neurons a factor of 55 makes 1980 steps and is run, 56 makes 2016 and is not.
        // Zero and negative counts go on to Propagate too.
        if (steps > 2000)
            break;
        const auto seed = in.ConsumeIntegral<std::uint64_t>();
        RandSeed(seed);
        net.Propagate();
        RandSeed(seed);
        ref.Propagate();
        break;
    }
    case 16: {
        const int n = in.ConsumeBool() ? Argument(in) : in.ConsumeIntegral<int>();
        net.SetStepFactor(n);
        ref.StepFactor = n;
        break;
    }
    case 17:
        SetDecimalSeparator(in.ConsumeBool() ? U',' : U'.');
        Require(net.StateText() == ref.StateText());
        break;
    case 18: {
        const int k = Argument(in);
        Expect<std::out_of_range>(When(ref.Pattern(k)), [&] {
            const std::string text = net.PatternText(k);
            Require(ref.Pattern(k) && text == ref.PatternText(k));
        });
        break;
    }
    case 19: {
        SetDecimalSeparator(in.ConsumeBool() ? U',' : U'.');
        const std::string text = net.WeightText();
        Require(text == ref.WeightText());
        // Exact for most learned weights, a bound for explicit ones.
        Require(net.WeightTextSize() >= text.size());
        break;
    }
    case 20:
        // Holds Net's count against the reference's, which tries every neuron on its own copy.
        Require(net.UnstableCount() == ref.Unstable());
        break;
    case 21: {
        // A run of its own draws, cancelled after `stop` updates (at once for 0).
        const int steps = in.ConsumeIntegralInRange(-2, 300);
        // Reaches beyond the highest step count, so some runs finish before the cancel is due.
        const int stop = in.ConsumeIntegralInRange(0, 310);
        const auto seed = in.ConsumeIntegral<std::uint32_t>();
        // For 0 the flag must be set beforehand: the observer compares after counting, so its
        // first comparison is with 1 and would not match 0.
        std::atomic<bool> cancel{stop == 0};
        std::int64_t decided = 0, flips = 0;
        net.SetDecisionObserver([&](int, int) {
            if (++decided == stop)
                cancel = true;
        });
        // The run gets its own generator through control.Draw, so the replay below needs just the
        // same seed, not RandSeed.
        std::mt19937 draws(seed);
        RunControl control;
        control.Cancel = &cancel;
        control.Draw = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(draws); };
        control.Flip = [&](int i, int s) {
            // The flip is reported after the state is written, so the getter already shows the new
            // value s.
            Require(net.GetNeuron(i % ref.X, i / ref.X) == s);
            ++flips;
        };
        const RunReport report = net.Run(steps, control);
        // The observer refers to locals of this case, and the network outlives them. Without this
        // reset a later update would call it with dangling references.
        net.SetDecisionObserver({});
        // 100 steps with stop 40 make 40 updates and count as cancelled. 40 steps with stop 40
        // make 40 as well, but the run is complete, hence the strict comparison in the Cancelled
        // check.
        const std::int64_t made = steps <= 0 ? 0 : std::min(steps, stop);
        Require(report.Updates == made && report.Flips == flips);
        Require(report.Cancelled == (steps > 0 && stop < steps));
        // Draws the same neurons again from the same seed. As in control.Draw, each draw makes a
        // new distribution, so nothing but the generator carries over from one to the next.
        std::mt19937 same(seed);
        std::int64_t refFlips = 0;
        for (std::int64_t update = 0; update < made; ++update) {
            const int i = std::uniform_int_distribution<int>(0, ref.N - 1)(same);
            const int before = ref.Neuron(i);
            // Counts a flip where the update changed the state. The replay also brings the
            // reference to the state that RequireAgree compares next.
            refFlips += ref.UpdateNeuron(i) != before;
        }
        Require(refFlips == flips);
        break;
    }
    }
}

} // namespace

// Decodes one input into at most 100 calls, creations included. The network and its reference live
// for this input alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::unique_ptr<Net> net;
    std::optional<Reference> ref;
    int calls = 0;
    while (in.remaining_bytes() > 0 && ++calls <= 100) {
        // Until a creation succeeds there is nothing to step, so Create is repeated; after that,
        // about one call in 16 tries a new network.
        if (!net || in.ConsumeIntegralInRange(0, 15) == 0) {
            Create(in, net, ref);
            continue;
        }
        Step(in, *net, *ref);
        RequireAgree(*net, *ref);
    }
    return 0;
}
