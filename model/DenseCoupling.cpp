// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DenseCoupling.h"

#include "model/SetSums.h"
#include "model/Updates.h"
#include "platform/Memory.h"

#include <gmp.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace ormasto {

namespace {

constexpr long double LongUnit = LDBL_EPSILON / 2; // the unit roundoff of long double
constexpr long double DoubleUnit = DBL_EPSILON / 2;

/* The decision of a neuron from the sign of d: +1, -1, or 0 to keep the state. */
int Sign(long double d) {
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

int Kept(int verdict, int si) {
    return verdict == 0 ? si : verdict;
}

/* The sign of d = value - theta where theta is not finite; 0 for NaN, which keeps the state as
   the rule on the field does. */
int UnboundedThreshold(double theta) {
    return std::isnan(theta) ? 0 : theta > 0 ? -1 : 1;
}

/* A whole number of at most 128 bits as a GMP integer. */
void SetWide(mpz_t z, __int128 v) {
    const bool negative = v < 0;
    const unsigned __int128 u =
        negative ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(v)
                 : static_cast<unsigned __int128>(v);
    mpz_set_ui(z, static_cast<unsigned long>(u >> 64));
    mpz_mul_2exp(z, z, 64);
    mpz_add_ui(z, z, static_cast<unsigned long>(u & ~std::uint64_t{0}));
    if (negative)
        mpz_neg(z, z);
}

class Big {
public:
    Big() { mpz_init(Z); }
    ~Big() { mpz_clear(Z); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
    mpz_t Z;
};

} // namespace

DensePatterns::DensePatterns(const std::vector<std::vector<int>>& patterns,
                             const std::vector<int>& state)
    : N(static_cast<int>(state.size())), P(static_cast<int>(patterns.size())), Words((P + 63) / 64),
      Bits(static_cast<std::size_t>(N) * Words, 0), M(P, 0) {
    for (int k = 0; k < P; ++k) {
        const std::vector<int>& pattern = patterns[k];
        if (pattern.size() != state.size())
            throw std::invalid_argument("Ein Muster hat eine andere Größe als das Netz.");
        std::int64_t m = 0;
        for (int i = 0; i < N; ++i) {
            const int v = pattern[i];
            if (v != 1 && v != -1)
                throw std::invalid_argument(
                    "Ein dichtes Gedächtnis lernt nur Muster aus den Werten +1 und -1.");
            if (v == 1)
                Bits[static_cast<std::size_t>(i) * Words + k / 64] |= std::uint64_t{1} << (k % 64);
            m += static_cast<std::int64_t>(v) * state[i];
        }
        M[k] = m;
    }
    OddStates = static_cast<int>(
        std::count_if(state.begin(), state.end(), [](int s) { return s != 1 && s != -1; }));
}

std::uint64_t DensePatterns::BytesFor(std::uint64_t patterns, std::uint64_t n) {
    return n * ((patterns + 63) / 64) * sizeof(std::uint64_t) + patterns * sizeof(std::int64_t);
}

std::uint64_t DensePatterns::Bytes() const {
    return Bits.size() * sizeof(std::uint64_t) + M.size() * sizeof(std::int64_t);
}

void DensePatterns::Follow(int i, int before, int after) {
    OddStates +=
        static_cast<int>(after != 1 && after != -1) - static_cast<int>(before != 1 && before != -1);
    const std::int64_t change = static_cast<std::int64_t>(after) - before;
    const std::uint64_t* bits = BitsOf(i);
    for (int k = 0; k < P; ++k)
        M[k] += (bits[k / 64] >> (k % 64)) & 1 ? change : -change;
}

namespace {

/* D(b) = (b+1)^n - (b-1)^n by Horner's rule in b^2 over the coefficients 2 C(n, k), k odd, by
   falling power: every partial value lies within |D(b)|, the coefficients all being positive. */
template <class T> T Difference(const std::vector<std::int64_t>& coefficients, bool odd, T b) {
    const T square = b * b;
    T sum = static_cast<T>(coefficients[0]);
    for (std::size_t j = 1; j < coefficients.size(); ++j)
        sum = sum * square + static_cast<T>(coefficients[j]);
    return odd ? sum : sum * b;
}

/* Where the sums of the cached differences cannot overflow: |D(b)| <= (N + 2)^n for
   |b| <= N + 1, and |K| <= 2P (N + 2)^n. */
long double BitsNeeded(int n, int neurons, int patterns) {
    return std::log2(2.0L * std::max(patterns, 1)) + n * std::log2(neurons + 2.0L);
}

/* The sum of values[k] over the set bits k, values given for whole blocks of 64: in 128 bits
   bit by bit, else in vector lanes where the processor has them (model/SetSums.h). */
template <class T> T SumOfSet(const std::uint64_t* bits, int words, const T* values) {
    if constexpr (sizeof(T) > 8) {
        return PlainSumOfSet(bits, words, values);
    } else {
        return ormasto::SumOfSet(bits, words, values);
    }
}

} // namespace

DensePolynomialCoupling::DensePolynomialCoupling(int degree, DensePatterns held)
    : DenseCoupling(std::move(held)), Degree(degree) {
    const int n = Degree;
    const int neurons = Held.Neurons();
    std::int64_t binomial = n;     // C(n, 1)
    for (int k = 1; k <= n; ++k) { // odd k by falling power b^(n-k)
        if (k % 2 == 1)
            Coefficients.push_back(2 * binomial);
        binomial = binomial * (n - k) / (k + 1);
    }
    Scale = 2.0L * n;
    for (int k = 1; k < n; ++k)
        Scale *= neurons;
    const long double bits = BitsNeeded(n, neurons, Held.Count());
    Sums = bits < 62 ? Width::Int64 : bits < 126 ? Width::Int128 : Width::Wide;
    Refresh();
}

std::unique_ptr<DensePolynomialCoupling>
DensePolynomialCoupling::Learn(int degree, const std::vector<std::vector<int>>& patterns,
                               const std::vector<int>& state) {
    CheckRule({RuleKind::DensePolynomial, degree, 0});
    const int neurons = static_cast<int>(state.size());
    const long double bits = BitsNeeded(degree, neurons, static_cast<int>(patterns.size()));
    const std::uint64_t cache = bits < 62    ? sizeof(std::int64_t)
                                : bits < 126 ? sizeof(__int128)
                                             : 0;
    RequireMemory(DensePatterns::BytesFor(patterns.size(), state.size()) + patterns.size() * cache);
    return std::unique_ptr<DensePolynomialCoupling>(
        new DensePolynomialCoupling(degree, DensePatterns(patterns, state)));
}

std::unique_ptr<Coupling> DensePolynomialCoupling::Clone() const {
    return std::make_unique<DensePolynomialCoupling>(*this);
}

std::string DensePolynomialCoupling::Description() const {
    return RuleName(*Rule(), Held.Neurons());
}

std::optional<LearningRule> DensePolynomialCoupling::Rule() const {
    return LearningRule{RuleKind::DensePolynomial, Degree, 0};
}

std::uint64_t DensePolynomialCoupling::Bytes() const {
    return Held.Bytes() + Pairs64.capacity() * sizeof(std::int64_t) +
           Pairs128.capacity() * sizeof(__int128) + Coefficients.capacity() * sizeof(std::int64_t);
}

template <> std::vector<std::int64_t>& DensePolynomialCoupling::Cache<std::int64_t>() {
    return Pairs64;
}

template <> std::vector<__int128>& DensePolynomialCoupling::Cache<__int128>() {
    return Pairs128;
}

void DensePolynomialCoupling::Refresh() {
    if (!Held.Binary() || Sums == Width::Wide)
        return;
    const bool odd = Degree % 2 == 1;
    const auto fill = [&](auto& pairs) {
        using I = typename std::decay_t<decltype(pairs)>::value_type;
        const std::vector<std::int64_t>& m = Held.Overlaps();
        // The set-bit sum reads whole blocks of 64: the tail past P stays 0.
        pairs.assign(static_cast<std::size_t>(Held.WordCount()) * 64, 0);
        __int128 u = 0;
        __int128 v = 0;
        for (std::size_t k = 0; k < m.size(); ++k) {
            const I down = Difference<I>(Coefficients, odd, static_cast<I>(m[k] - 1));
            const I up = Difference<I>(Coefficients, odd, static_cast<I>(m[k] + 1));
            pairs[k] = down + up;
            u += down;
            v += up;
        }
        SumU = u;
        SumV = v;
    };
    if (Sums == Width::Int64)
        fill(Pairs64);
    else
        fill(Pairs128);
}

void DensePolynomialCoupling::Follow(int i, int before, int after) {
    Held.Follow(i, before, after);
    Refresh();
}

void DensePolynomialCoupling::Run(Updates& run, std::int64_t steps) {
    run.Sequential(*this, steps);
}

namespace {

/* The sign of K - scale theta from K ~ k within kError and scale ~ the rounded scale (relative
   error below 16 units); 2 where the bound cannot tell. */
int CompareRounded(long double k, long double kError, long double scale, double theta) {
    if (theta == 0 && kError == 0)
        return Sign(k);
    const long double product = scale * theta;
    const long double margin = 2 * (kError + 16 * LongUnit * std::fabs(product));
    const long double d = k - product;
    return d > margin ? 1 : d < -margin ? -1 : 2;
}

} // namespace

template <class I> int DensePolynomialCoupling::DecideCached(int i, int si, double theta) const {
    const std::vector<I>& pairs = const_cast<DensePolynomialCoupling*>(this)->Cache<I>();
    const I k = SumOfSet(Held.BitsOf(i), Held.WordCount(), pairs.data()) -
                static_cast<I>(si == 1 ? SumV : SumU);
    const long double rounded = static_cast<long double>(k);
    const long double error = sizeof(I) > 8 ? LongUnit * std::fabs(rounded) : 0;
    const int verdict = CompareRounded(rounded, error, Scale, theta);
    return verdict != 2 ? verdict : DecideExactly(i, si, theta);
}

int DensePolynomialCoupling::DecideWide(int i, int si, double theta) const {
    const std::vector<std::int64_t>& m = Held.Overlaps();
    const std::uint64_t* bits = Held.BitsOf(i);
    const bool odd = Degree % 2 == 1;
    long double k = 0;
    long double magnitude = 0;
    for (int mu = 0; mu < Held.Count(); ++mu) {
        const bool up = (bits[mu / 64] >> (mu % 64)) & 1;
        const std::int64_t a = up ? m[mu] - si : m[mu] + si;
        const long double d = Difference<long double>(Coefficients, odd, a);
        k += up ? d : -d;
        magnitude += std::fabs(d);
    }
    // Each difference within (4n + 4) units of its value (b^2 and Horner's steps over positive
    // terms), each of the P additions one more: twice that for the rounded magnitude.
    const long double error = 2 * (Held.Count() + 4 * Degree + 4) * LongUnit * magnitude;
    const int verdict = CompareRounded(k, error, Scale, theta);
    return verdict != 2 ? verdict : DecideExactly(i, si, theta);
}

int DensePolynomialCoupling::DecideExactly(int i, int si, double theta) const {
    const std::vector<std::int64_t>& m = Held.Overlaps();
    const std::uint64_t* bits = Held.BitsOf(i);
    Big k;
    Big high;
    Big low;
    for (int mu = 0; mu < Held.Count(); ++mu) {
        const bool up = (bits[mu / 64] >> (mu % 64)) & 1;
        const __int128 a = static_cast<__int128>(m[mu]) + (up ? -static_cast<__int128>(si) : si);
        SetWide(high.Z, a + 1);
        mpz_pow_ui(high.Z, high.Z, Degree);
        SetWide(low.Z, a - 1);
        mpz_pow_ui(low.Z, low.Z, Degree);
        mpz_sub(high.Z, high.Z, low.Z);
        if (up)
            mpz_add(k.Z, k.Z, high.Z);
        else
            mpz_sub(k.Z, k.Z, high.Z);
    }
    if (theta == 0)
        return mpz_sgn(k.Z);
    // theta = f 2^e exactly, f a whole number of 53 bits.
    int e = 0;
    const double fraction = std::frexp(theta, &e);
    const auto whole = static_cast<long>(std::ldexp(fraction, DBL_MANT_DIG));
    e -= DBL_MANT_DIG;
    Big right;
    mpz_ui_pow_ui(right.Z, Held.Neurons(), Degree - 1);
    mpz_mul_si(right.Z, right.Z, 2L * Degree);
    mpz_mul_si(right.Z, right.Z, whole);
    if (e >= 0)
        mpz_mul_2exp(right.Z, right.Z, e);
    else
        mpz_mul_2exp(k.Z, k.Z, -e);
    return Sign(mpz_cmp(k.Z, right.Z));
}

Decision DensePolynomialCoupling::Decide(int i, const NeuronValues& cells) const {
    const int si = cells.State[i];
    const double theta = cells.Thresholds[i];
    int verdict = 0;
    if (!std::isfinite(theta))
        verdict = UnboundedThreshold(theta);
    else if (!Held.Binary() || Sums == Width::Wide)
        verdict = DecideWide(i, si, theta);
    else if (Sums == Width::Int64)
        verdict = DecideCached<std::int64_t>(i, si, theta);
    else
        verdict = DecideCached<__int128>(i, si, theta);
    return {Kept(verdict, si), false, 0};
}

/* K / (2n N^(n-1)) - theta, K summed in long double: each D(a) / (2n N^(n-1)) is at most about
   (1 + 2/N)^(n-1), so nothing overflows for any overlaps the whole numbers hold. */
double DensePolynomialCoupling::Value(int i, const NeuronValues& cells) const {
    const std::vector<std::int64_t>& m = Held.Overlaps();
    const std::uint64_t* bits = Held.BitsOf(i);
    const int si = cells.State[i];
    const bool odd = Degree % 2 == 1;
    long double k = 0;
    for (int mu = 0; mu < Held.Count(); ++mu) {
        const bool up = (bits[mu / 64] >> (mu % 64)) & 1;
        const long double a = static_cast<long double>(m[mu]) + (up ? -si : si);
        const long double d = Difference<long double>(Coefficients, odd, a);
        k += up ? d : -d;
    }
    const double d = static_cast<double>(k / Scale - cells.Thresholds[i]);
    return SignedAs(d, si, Decide(i, cells).State);
}

/* -sum of m^n / (n N^(n-1)): the sum exact in 128 bits where it fits, so that a lower energy in
   whole numbers never rounds to a higher one. */
double DensePolynomialCoupling::PairEnergy(const std::vector<int>&) const {
    const std::vector<std::int64_t>& m = Held.Overlaps();
    long double denominator = Degree;
    for (int k = 1; k < Degree; ++k)
        denominator *= Held.Neurons();
    if (Held.Binary() && std::log2(std::max<long double>(Held.Count(), 1)) +
                                 Degree * std::log2(Held.Neurons() + 1.0L) <
                             126) {
        __int128 sum = 0;
        for (const std::int64_t x : m) {
            __int128 power = 1;
            for (int k = 0; k < Degree; ++k)
                power *= x;
            sum += power;
        }
        return static_cast<double>(-static_cast<long double>(sum) / denominator);
    }
    long double sum = 0;
    for (const std::int64_t x : m)
        sum += std::pow(static_cast<long double>(x), Degree);
    return static_cast<double>(-sum / denominator);
}

double DensePolynomialCoupling::PairEnergyAfterFlip(int, double,
                                                    const std::vector<int>& state) const {
    return PairEnergy(state);
}

namespace {

/* The entries of the table stay normal doubles up to this sharpness per neuron. */
constexpr long double TabledUpTo = 64;

long double LogSinh(long double x) {
    return x > 20 ? x + std::log1p(-std::exp(-2 * x)) - std::log(2.0L) : std::log(std::sinh(x));
}

} // namespace

DenseExponentialCoupling::DenseExponentialCoupling(double sharpness, DensePatterns held)
    : DenseCoupling(std::move(held)), Sharpness(sharpness) {
    const long double n = Held.Neurons();
    Beta = Sharpness > 0 ? Sharpness : n;
    LogFactor = std::log(n / Beta) + LogSinh(Beta / n);
    Tabled = Beta <= TabledUpTo * n;
    if (Tabled) {
        Table.resize(2 * static_cast<std::size_t>(Held.Neurons()) + 3);
        for (std::size_t k = 0; k < Table.size(); ++k)
            Table[k] = static_cast<double>(std::exp(-Beta * static_cast<long double>(k) / n));
    }
    Refresh();
}

std::unique_ptr<DenseExponentialCoupling>
DenseExponentialCoupling::Learn(double sharpness, const std::vector<std::vector<int>>& patterns,
                                const std::vector<int>& state) {
    CheckRule({RuleKind::DenseExponential, 3, sharpness});
    RequireMemory(DensePatterns::BytesFor(patterns.size(), state.size()) +
                  (patterns.size() + 64 + 2 * state.size() + 3) * sizeof(double));
    return std::unique_ptr<DenseExponentialCoupling>(
        new DenseExponentialCoupling(sharpness, DensePatterns(patterns, state)));
}

std::unique_ptr<Coupling> DenseExponentialCoupling::Clone() const {
    return std::make_unique<DenseExponentialCoupling>(*this);
}

std::string DenseExponentialCoupling::Description() const {
    return RuleName(*Rule(), Held.Neurons());
}

std::optional<LearningRule> DenseExponentialCoupling::Rule() const {
    return LearningRule{RuleKind::DenseExponential, 3, Sharpness};
}

std::uint64_t DenseExponentialCoupling::Bytes() const {
    return Held.Bytes() + (Table.capacity() + Pairs.capacity()) * sizeof(double);
}

void DenseExponentialCoupling::Refresh() {
    if (!Tabled || !Held.Binary())
        return;
    const std::vector<std::int64_t>& m = Held.Overlaps();
    Top = (m.empty() ? 0 : *std::max_element(m.begin(), m.end())) + 1;
    Pairs.assign(static_cast<std::size_t>(Held.WordCount()) * 64, 0);
    double u = 0;
    double v = 0;
    for (std::size_t k = 0; k < m.size(); ++k) {
        const double down = Table[Top - m[k] + 1]; // a = m - 1
        const double up = Table[Top - m[k] - 1];   // a = m + 1
        Pairs[k] = down + up;
        u += down;
        v += up;
    }
    SumU = u;
    SumV = v;
}

void DenseExponentialCoupling::Follow(int i, int before, int after) {
    Held.Follow(i, before, after);
    Refresh();
}

void DenseExponentialCoupling::Run(Updates& run, std::int64_t steps) {
    run.Sequential(*this, steps);
}

/* The sign of exp(logScaled) sum - theta, sum within `error` of the true sum; *decided false
   where the bound cannot tell. */
int DenseExponentialCoupling::DecideByLogs(long double logScaled, long double sum,
                                           long double error, double theta, bool* decided) const {
    *decided = true;
    if (std::fabs(sum) <= error) {
        *decided = false;
        return 0;
    }
    const int sign = Sign(sum);
    if (theta == 0 || (theta > 0) != (sign > 0))
        return sign;
    const long double left = logScaled + std::log(std::fabs(sum));
    const long double right = std::log(std::fabs(static_cast<long double>(theta)));
    const long double margin = 2 * (error / (std::fabs(sum) - error) +
                                    8 * LongUnit * (std::fabs(logScaled) + std::fabs(right) + 1));
    if (left > right + margin)
        return sign;
    if (left < right - margin)
        return -sign;
    *decided = false;
    return 0;
}

int DenseExponentialCoupling::DecidePrecisely(int i, int si, double theta) const {
    const std::vector<std::int64_t>& m = Held.Overlaps();
    const std::uint64_t* bits = Held.BitsOf(i);
    const int p = Held.Count();
    const long double n = Held.Neurons();
    const auto ofNeuron = [&](int mu) {
        const bool up = (bits[mu / 64] >> (mu % 64)) & 1;
        return std::pair<std::int64_t, bool>{up ? m[mu] - si : m[mu] + si, up};
    };
    std::int64_t highest = std::numeric_limits<std::int64_t>::min();
    for (int mu = 0; mu < p; ++mu)
        highest = std::max(highest, ofNeuron(mu).first);
    long double sum = 0;
    long double magnitude = 0;
    for (int mu = 0; mu < p; ++mu) {
        const auto [a, up] = ofNeuron(mu);
        const long double term = std::exp(Beta * static_cast<long double>(a - highest) / n);
        sum += up ? term : -term;
        magnitude += term;
    }
    // The exponent's two roundings move a term by at most 2u |x| e^x <= u of the largest term
    // (1), the exponential and the additions by (P + 4) units of the magnitude, an underflow by
    // the least long double.
    const long double error =
        2 * ((p + 4) * LongUnit * magnitude + p * LongUnit + p * LDBL_TRUE_MIN);
    const long double logScaled =
        LogFactor + Beta * static_cast<long double>(p > 0 ? highest - Held.Neurons() : 0) / n;
    bool decided = false;
    const int verdict = DecideByLogs(logScaled, sum, error, theta, &decided);
    if (decided)
        return verdict;
    // The terms cancel exactly only where they cancel exponent by exponent.
    std::vector<std::pair<std::int64_t, int>> counts;
    counts.reserve(p);
    for (int mu = 0; mu < p; ++mu) {
        const auto [a, up] = ofNeuron(mu);
        counts.emplace_back(a, up ? 1 : -1);
    }
    std::sort(counts.begin(), counts.end());
    bool vanishes = true;
    for (std::size_t k = 0; k < counts.size() && vanishes;) {
        int total = 0;
        std::size_t next = k;
        for (; next < counts.size() && counts[next].first == counts[k].first; ++next)
            total += counts[next].second;
        vanishes = total == 0;
        k = next;
    }
    if (vanishes)
        return theta > 0 ? -1 : theta < 0 ? 1 : 0;
    const int rounded = DecideByLogs(logScaled, sum, 0, theta, &decided);
    return decided ? rounded : 0;
}

Decision DenseExponentialCoupling::Decide(int i, const NeuronValues& cells) const {
    const int si = cells.State[i];
    const double theta = cells.Thresholds[i];
    if (!std::isfinite(theta))
        return {Kept(UnboundedThreshold(theta), si), false, 0};
    if (Tabled && Held.Binary()) {
        const double set = SumOfSet(Held.BitsOf(i), Held.WordCount(), Pairs.data());
        const double other = si == 1 ? SumV : SumU;
        const double sum = set - other;
        // Each table entry within 1.5 units of its exponential, each pair and each of the P
        // additions of both sums one more unit, the difference one.
        const long double error =
            2 * (Held.Count() + 4) * DoubleUnit * (static_cast<long double>(set) + other);
        const long double logScaled =
            LogFactor + Beta * static_cast<long double>(Top - Held.Neurons()) / Held.Neurons();
        bool decided = false;
        const int verdict = DecideByLogs(logScaled, sum, error, theta, &decided);
        if (decided)
            return {Kept(verdict, si), false, 0};
    }
    return {Kept(DecidePrecisely(i, si, theta), si), false, 0};
}

/* Scaled by the largest exponent as DecidePrecisely is, in long double: the sum is at most P times
   a factor near 1, so d overflows nowhere; where it underflows, SignedAs keeps its sign. */
double DenseExponentialCoupling::Value(int i, const NeuronValues& cells) const {
    const std::vector<std::int64_t>& m = Held.Overlaps();
    const std::uint64_t* bits = Held.BitsOf(i);
    const int si = cells.State[i];
    const double theta = cells.Thresholds[i];
    const int p = Held.Count();
    const long double n = Held.Neurons();
    const auto ofNeuron = [&](int mu) {
        const bool up = (bits[mu / 64] >> (mu % 64)) & 1;
        return std::pair<std::int64_t, bool>{up ? m[mu] - si : m[mu] + si, up};
    };
    std::int64_t highest = std::numeric_limits<std::int64_t>::min();
    for (int mu = 0; mu < p; ++mu)
        highest = std::max(highest, ofNeuron(mu).first);
    long double sum = 0;
    for (int mu = 0; mu < p; ++mu) {
        const auto [a, up] = ofNeuron(mu);
        const long double term = std::exp(Beta * static_cast<long double>(a - highest) / n);
        sum += up ? term : -term;
    }
    long double d = -static_cast<long double>(theta);
    if (sum != 0 && std::isfinite(theta)) {
        const long double logScaled =
            LogFactor + Beta * static_cast<long double>(highest - Held.Neurons()) / n;
        d += std::exp(logScaled) * sum;
    }
    return SignedAs(static_cast<double>(d), si, Decide(i, cells).State);
}

/* -(N/beta) sum of exp(beta (m - N) / N), scaled by the largest term so that the sum is the
   right number wherever the result is a double, however small the terms. */
double DenseExponentialCoupling::PairEnergy(const std::vector<int>&) const {
    const std::vector<std::int64_t>& m = Held.Overlaps();
    if (m.empty())
        return 0;
    const long double n = Held.Neurons();
    const std::int64_t highest = *std::max_element(m.begin(), m.end());
    long double sum = 0;
    for (const std::int64_t x : m)
        sum += std::exp(Beta * static_cast<long double>(x - highest) / n);
    const long double log = std::log(n / Beta) +
                            Beta * static_cast<long double>(highest - Held.Neurons()) / n +
                            std::log(sum);
    return static_cast<double>(-std::exp(log));
}

double DenseExponentialCoupling::PairEnergyAfterFlip(int, double,
                                                     const std::vector<int>& state) const {
    return PairEnergy(state);
}

} // namespace ormasto
