// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Phase.h"

#include "lab/Experiments.h"
#include "lab/RuleCodes.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace ormasto {

namespace {

/* More cells than a diagram can show; the bound keeps the rows in memory. */
constexpr double MaxCells = 1'000'000;

void Require(bool holds, const char* message) {
    if (!holds)
        throw std::invalid_argument(message);
}

// Writes the shortest digits that read back as the same double, with a decimal point in any
// locale, so a number never adds a comma to the CSV. 32 characters hold any double in this form.
void AppendNumber(std::string& text, double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

/* The value at 12 significant digits, which drops the last bits that From + i * Step leaves. */
double Rounded(double value) {
    // For example 0.1 * 3 is 0.30000000000000004 and comes back as 0.3.
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 12).ptr;
    double rounded = value;
    std::from_chars(digits, end, rounded);
    return rounded;
}

// Both ends count, hence the + 1. The 1e-9 makes up for rounding in the division: 0.3 / 0.1 falls
// just below 3, and without it the last temperature would be lost. The result stays a double so
// that a huge count can be compared with MaxCells before any cast.
double TemperatureCount(const PhaseSetup& setup) {
    return std::floor((setup.TemperatureTo - setup.TemperatureFrom) / setup.TemperatureStep +
                      1e-9) +
           1;
}

} // namespace

void CheckSetup(const PhaseSetup& setup) {
    // Comes first, because TemperatureCount divides by the step, which must be above 0 by then.
    CheckRange(PhaseDescription().At("temperature"), setup.TemperatureFrom, setup.TemperatureTo,
               setup.TemperatureStep);
    // The capacity setup's own temperature is replaced by each end of the range in turn, so its
    // checks apply to both.
    CapacitySetup capacity = setup.Capacity;
    capacity.Temperature = setup.TemperatureFrom;
    CheckSetup(capacity);
    capacity.Temperature = setup.TemperatureTo;
    CheckSetup(capacity);
    // Without rules there is still one row per pattern count, hence at least 1. The product is
    // formed in doubles, where it cannot wrap around.
    const double rows = static_cast<double>(PatternCounts(capacity).size()) *
                        static_cast<double>(std::max<std::size_t>(capacity.Rules.size(), 1));
    Require(TemperatureCount(setup) * rows <= MaxCells, "Das Phasendiagramm hat zu viele Punkte.");
}

// Needs a setup that passed CheckSetup, which limits the count. Each value is computed from its
// index, so rounding errors do not add up along the range.
std::vector<double> Temperatures(const PhaseSetup& setup) {
    const auto count = static_cast<std::int64_t>(TemperatureCount(setup));
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        values.push_back(
            Rounded(setup.TemperatureFrom + static_cast<double>(i) * setup.TemperatureStep));
    return values;
}

// Runs one capacity experiment per temperature, one after the other, with setups that differ in
// nothing but the temperature.
PhaseResult RunPhase(const PhaseSetup& setup, const PhaseControl& control) {
    CheckSetup(setup);
    const std::vector<double> temperatures = Temperatures(setup);
    const std::size_t perTemperature = PatternCounts(setup.Capacity).size() *
                                       std::max<std::size_t>(setup.Capacity.Rules.size(), 1);
    const std::int64_t trials = static_cast<std::int64_t>(perTemperature) * setup.Capacity.Trials;
    const std::int64_t total = trials * static_cast<std::int64_t>(temperatures.size());
    PhaseResult result;
    for (std::size_t k = 0; k < temperatures.size(); ++k) {
        CapacitySetup capacity = setup.Capacity;
        capacity.Temperature = temperatures[k];
        CapacityControl each;
        each.Cancel = control.Cancel;
        // Each part counts its trials from 0; this offset makes one count of them. With 1000
        // trials per temperature, 30 done at k = 2 are reported as 2030.
        const std::int64_t before = trials * static_cast<std::int64_t>(k);
        // Set only when the caller listens. The lambdas refer to locals of this pass, which
        // outlast the RunCapacity call.
        if (control.Progress)
            each.Progress = [&](std::int64_t done, std::int64_t) {
                control.Progress(before + done, total);
            };
        const auto rowOf = [&](const CapacityRow& row) {
            return PhaseRow{row.Patterns, row.Load, temperatures[k], row.MeanOverlap, row.Rule};
        };
        if (control.RowDone)
            each.RowDone = [&](const CapacityRow& row) { control.RowDone(rowOf(row)); };
        const CapacityResult part = RunCapacity(capacity, each);
        for (const CapacityRow& row : part.Rows)
            result.Rows.push_back(rowOf(row));
        // A part with too few rows also counts as cancelled. The rows it did finish are already in
        // the result and stay there.
        if (part.Cancelled || part.Rows.size() < perTemperature) {
            result.Cancelled = true;
            break;
        }
    }
    return result;
}

// `setup` must be the one the rows came from: it decides on the rule column and turns each row's
// index into a rule code.
std::string PhaseCsv(const std::vector<PhaseRow>& rows, const PhaseSetup& setup) {
    CheckSetup(setup);
    const bool rules = !setup.Capacity.Rules.empty();
    std::string text = TableHeader(PhaseDescription(), rules) + '\n';
    const int n = setup.Capacity.Columns * setup.Capacity.Rows;
    for (const PhaseRow& row : rows) {
        text += std::to_string(row.Patterns);
        for (const double value : {row.Load, row.Temperature, row.MeanOverlap}) {
            text += ',';
            AppendNumber(text, value);
        }
        if (rules) {
            // The test for negative comes before the cast, which would turn -1 into a huge index.
            if (row.Rule < 0 || static_cast<std::size_t>(row.Rule) >= setup.Capacity.Rules.size())
                throw std::out_of_range("PhaseCsv: a row of a rule the setup does not hold");
            text += ',';
            text += RuleCode(setup.Capacity.Rules[row.Rule], n);
        }
        text += '\n';
    }
    return text;
}

} // namespace ormasto
