// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Experiments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ormasto {

namespace {

// Describes the experiments capacity, phase and basin as data: each parameter's key, bounds,
// refusal message, defaults, and its label and field in the dialog. Small builders return the
// parameters, with arguments for what differs between experiments; MakeCapacity, MakePhase and
// MakeBasin list them in order, together with the table's columns and a GridDefault. The accessors
// build each description once and hand out a reference to it. The functions at the end read those
// entries: they refuse values with the entry's own message, look up choices and keywords, and
// write the table's header line.
constexpr double Whole = std::numeric_limits<int>::max();
// No bound above but the finite numbers.
constexpr double Endless = std::numeric_limits<double>::max();
// One temperature or a range of them, refused alike.
constexpr const char* NoTemperature = "Die Temperatur muss eine Zahl von mindestens 0 sein.";
// Bounds include their ends, so "greater than 0" is written as "at least the smallest positive
// double": a step of 0 is refused, while 1e-300 passes.
constexpr double AboveZero = std::numeric_limits<double>::denorm_min();

/* In the dialog where `shown`; the basin dialog runs on the user's network, of its own size. */
Parameter Columns(bool shown = true) {
    // With `shown` false only the label and the field become empty; key, bound and default stay
    // the same for the other front ends.
    return {.Key = "columns",
            .Help = "Spalten des Gitters",
            .ValueName = "X",
            .Value = {1, Whole, "Die Spaltenzahl muss mindestens 1 sein."},
            .Default = "20",
            .Label = shown ? "Neuronenmatrix (Spalten x Zeilen):" : "",
            .Field = shown ? "ColumnsBox" : "",
            .DialogHigh = 10000,
            .DialogDefault = "grid size"};
}

// It has no label of its own, so its field joins the form row of the parameter before it. It must
// therefore directly follow Columns in a list of parameters.
Parameter Rows(bool shown = true) {
    return {.Key = "rows",
            .Help = "Zeilen des Gitters",
            .ValueName = "Y",
            .Value = {1, Whole, "Die Zeilenzahl muss mindestens 1 sein."},
            .Default = "20",
            .Field = shown ? "RowsBox" : "",
            .DialogHigh = 10000,
            .DialogDefault = "grid size"};
}

// The label is kept as a view, not copied, and the description lives until the program ends; pass
// a string literal. Value bounds both ends of the range, Step only the increment. DialogHigh
// narrows the dialog's field to 1000000, while CheckRange still accepts any int from 1.
Parameter PatternRange(std::string_view label) {
    return {.Key = "patterns",
            .Help = "Musterzahlen von VON bis BIS in Schritten von SCHRITT",
            .ValueName = "VON[:BIS[:SCHRITT]]",
            .Type = ParameterType::WholeRange,
            .Value = {1, Whole, "Die kleinste Musterzahl muss mindestens 1 sein."},
            .Default = "1:100:1",
            .Label = label,
            .Field = "%Box",
            .DialogHigh = 1000000,
            .DialogDefault = "grid",
            .OrderMessage = "Die größte Musterzahl darf nicht kleiner als die kleinste sein.",
            .Step = {1, Whole, "Die Schrittweite der Musterzahl muss mindestens 1 sein."}};
}

// The bound and the default are shares, but the dialog multiplies by 100: the default 0.1 appears
// there as 10. The message speaks of percent for the same reason.
Parameter Noise() {
    return {.Key = "noise",
            .Help = "Anteil der umgeschalteten Neuronen, 0 bis 1",
            .ValueName = "ANTEIL",
            .Type = ParameterType::Real,
            .Value = {0, 1, "Der Anteil gestörter Neuronen muss zwischen 0 und 100 % liegen."},
            .Default = "0.1",
            .Label = "Gestörte Neuronen in Prozent:",
            .Field = "NoiseEdit",
            .DialogScale = 100};
}

/* The dialog's 20 trials a point answer in moments where the command line's 50 take a while. */
Parameter Trials(std::string_view per, std::string_view label, std::string_view dialog) {
    // `per` only selects the wording: exactly "Musterzahl" gives the texts about pattern counts,
    // and any other text gives those about distances. An empty `dialog` leaves the dialog with the
    // Default of 50.
    return {.Key = "trials",
            .Help = per == "Musterzahl" ? "Versuche je Musterzahl" : "Versuche je Abstand",
            .ValueName = "N",
            .Value = {1, Whole,
                      per == "Musterzahl" ? "Es muss mindestens einen Versuch je Musterzahl geben."
                                          : "Es muss mindestens einen Versuch je Abstand geben."},
            .Default = "50",
            .Label = label,
            .Field = "TrialsBox",
            .DialogHigh = 100000,
            .DialogDefault = dialog};
}

// 0 is allowed and means no updates at all. With the default of 10, a grid of 20 x 20 = 400
// neurons gets at most 4000 updates in a trial.
Parameter StepFactor(std::string_view dialog) {
    return {.Key = "step-factor",
            .Help = "höchstens so viele Schritte je Neuron",
            .ValueName = "F",
            .Value = {0, Whole, "Der Schrittfaktor darf nicht negativ sein."},
            .Default = "10",
            .Label = "Schrittfaktor (Schritte je Neuron):",
            .Field = "StepFactorBox",
            .DialogHigh = 100000,
            .DialogDefault = dialog};
}

/* The module's runs repeat by default, as a script's should; the others draw from the clock. */
Parameter Seed() {
    // 2^64 - 1 has no exact double, so this High is 2^64 after rounding. The empty Default stands
    // for no given seed, and ModuleDefault replaces it for the module alone.
    return {.Key = "seed",
            .Help = "Startwert der Zufallszahlen (sonst aus der Uhr, auf stderr gemeldet)",
            .ValueName = "S",
            .Type = ParameterType::Seed,
            .Value = {0, 18446744073709551615.0, ""},
            .Label = "Startwert des Zufallsgenerators:",
            .Field = "SeedEdit",
            .ModuleDefault = "1"};
}

// Low is 0 because 0 is a meaningful value here, all cores. Without a label and a field the
// parameter does not appear in the dialog.
Parameter Threads() {
    return {.Key = "threads",
            .Help = "Threads, 0 für alle Kerne",
            .ValueName = "N",
            .Value = {0, Whole, "Die Zahl der Threads darf nicht negativ sein."},
            .Default = "0"};
}

// There is no Default, so without the option no rules are compared and the table has no rule
// column; the dialog offers hebb instead. The option is the singular, given once for each rule,
// whereas the module takes them under "rules", which KeywordOf returns in place of the key.
Parameter Rules(std::string_view label) {
    return {.Key = "rule",
            .Help = "Lernregel, wiederholbar: hebb, pseudoinverse, storkey, dense:N (dichtes "
                    "Gedächtnis, Polynom vom Grad N = 2 bis 10) oder exp[:BETA] (exponentiell, "
                    "Schärfe BETA > 0, sonst die Zahl der Neuronen). Ohne: Hebb, ohne Spalte rule",
            .ValueName = "REGEL",
            .Type = ParameterType::Rules,
            .Label = label,
            .DialogDefault = "hebb",
            .Keyword = "rules"};
}

// Value stays unset, since a choice is checked by ReadChoice and not by CheckValue. ReadChoice
// returns the position in Choices, async 0 and sync 1, so a new order here changes what its
// callers get.
Parameter Update(std::string_view label, std::string_view field) {
    return {.Key = "update",
            .Help = "async: ein Neuron nach dem anderen; sync: alle zugleich, nur bei T = 0",
            .ValueName = "MODUS",
            .Type = ParameterType::Choice,
            .Default = "async",
            .Label = label,
            .Field = field,
            .Choices = {"async", "sync"}};
}

// The range of pattern counts from 1 up to the given load, in about `parts` points. For 400
// neurons, a load of 0.25 and 50 parts it gives 1, 100, 2: the 50 counts 1, 3, ... 99.
std::array<int, 3> LoadRange(long long neurons, double load, int parts) {
    // Clamped while still a long long, so the cast to int cannot overflow on a huge grid, and a
    // tiny one still ends at 1, not below its start.
    const int to = static_cast<int>(std::clamp<long long>(std::llround(neurons * load), 1, 100000));
    // The division gives 0 when `to` is smaller than `parts`, as with 25 / 50 on 100 neurons; the
    // step is then 1, the least that its bound accepts.
    return {1, to, std::max(1, to / parts)};
}

// The order is that of the help and the form, and it matters for entries without a label: Rows
// belongs to the row of Columns, and Update, given "" here, to the row of the temperature. The
// upper bound Endless admits every finite temperature but refuses infinity.
ExperimentDescription MakeCapacity() {
    return {
        .Command = "capacity",
        .Help = "capacity (ohne Angabe): das Kapazitätsexperiment.",
        .Parameters =
            {Columns(),
             Rows(),
             PatternRange("Anzahl der Muster P von:"),
             Noise(),
             Trials("Musterzahl", "Versuche je P:", "20"),
             StepFactor(""),
             Seed(),
             Threads(),
             {.Key = "temperature",
              .Help = "Temperatur T >= 0 der Glauber-Dynamik, bei T > 0 genau Schrittfaktor mal N "
                      "Schritte",
              .ValueName = "T",
              .Type = ParameterType::Real,
              .Value = {0, Endless, NoTemperature},
              .Default = "0",
              .Label = "Temperatur T:",
              .Field = "TemperatureEdit"},
             Update("", "UpdateBox"),
             Rules("Lernregeln im Vergleich:")},
        .Columns = {"P", "P/N", "mean_overlap", "perfect_share", "mean_updates"},
        .RuleColumn = "rule",
        // A load of a quarter lies well beyond the limit; about fifty pattern counts up to it.
        .GridDefault = [](long long neurons) { return LoadRange(neurons, 0.25, 50); }};
}

// The key "temperature" is a range here and a single number in capacity, so the module's keyword
// becomes the plural. CheckSetup in lab/Phase.cpp looks this entry up by its key and takes bounds
// and messages from it. The default 0:1.5:0.1 makes 16 temperatures. Update has neither label nor
// field, which keeps it out of the dialog.
ExperimentDescription MakePhase() {
    return {
        .Command = "phase",
        .Help = "phase: das Phasendiagramm, für jede Temperatur T von --temperature "
                "VON:BIS:SCHRITT dieselben Versuche, je T und P eine Zeile: P, P/N, T, mittlere "
                "Überlappung mit Muster 0.",
        .Parameters =
            {Columns(),
             Rows(),
             PatternRange("Anzahl der Muster P von:"),
             {.Key = "temperature",
              .Help = "Temperaturen T >= 0 der Glauber-Dynamik von VON bis BIS in Schritten von "
                      "SCHRITT, bei T > 0 genau Schrittfaktor mal N Schritte",
              .ValueName = "VON[:BIS[:SCHRITT]]",
              .Type = ParameterType::RealRange,
              .Value = {0, Endless, NoTemperature},
              .Default = "0:1.5:0.1",
              .Label = "Temperatur T von:",
              .Field = "Temperature%Edit",
              .Keyword = "temperatures",
              .OrderMessage = "Die höchste Temperatur darf nicht kleiner als die niedrigste sein.",
              .Step = {AboveZero, Endless,
                       "Die Schrittweite der Temperatur muss größer als 0 sein."}},
             Noise(),
             Trials("Musterzahl", "Versuche je Punkt:", "20"),
             StepFactor(""),
             Seed(),
             Threads(),
             Rules("Lernregel:"),
             Update("", "")},
        .Columns = {"P", "P/N", "T", "mean_overlap"},
        .RuleColumn = "rule",
        // Up to a load of a fifth, past the critical load, in about twenty pattern counts.
        .GridDefault = [](long long neurons) { return LoadRange(neurons, 0.2, 20); }};
}

// Grid, number of patterns and rule have no field, as the dialog takes them from the user's
// network. The bound of "pattern" refuses only negative numbers and those beyond an int; the real
// upper end depends on how many patterns a run has. RuleColumn stays empty, so TableHeader adds no
// rule column even when asked to.
ExperimentDescription MakeBasin() {
    return {.Command = "basin",
            .Help = "basin: der Einzugsbereich eines Musters, je Abstand r eine Zeile (ormasto-"
                    "experiment basin --help).",
            .Parameters =
                {Columns(false),
                 Rows(false),
                 {.Key = "patterns",
                  .Help = "Zahl der Muster P",
                  .ValueName = "P",
                  .Value = {1, Whole, "Die Musterzahl muss mindestens 1 sein."},
                  .Default = "1"},
                 {.Key = "rule",
                  .Help = "Lernregel: hebb, pseudoinverse, storkey, dense:N oder exp[:BETA]",
                  .ValueName = "REGEL",
                  .Type = ParameterType::Rule,
                  .Default = "hebb"},
                 {.Key = "pattern",
                  .Help = "Nummer k des Musters, von dem die Versuche ausgehen",
                  .ValueName = "K",
                  .Value = {0, Whole, "Die Musternummer liegt außerhalb der gespeicherten Muster."},
                  .Default = "0",
                  .Label = "Nummer des Musters k:",
                  .Field = "PatternBox",
                  .DialogHigh = 1000000},
                 {.Key = "distances",
                  .Help = "Abstände von VON bis BIS in Schritten von SCHRITT",
                  .ValueName = "VON[:BIS[:SCHRITT]]",
                  .Type = ParameterType::WholeRange,
                  .Value = {0, Whole, "Der kleinste Abstand darf nicht negativ sein."},
                  .Default = "0:0:1",
                  .Label = "Umgeschaltete Neuronen r von:",
                  .Field = "%Box",
                  .DialogHigh = 1000000000,
                  .DialogDefault = "grid",
                  .OrderMessage = "Der größte Abstand darf nicht kleiner als der kleinste sein.",
                  .Step = {1, Whole, "Die Schrittweite des Abstands muss mindestens 1 sein."}},
                 Trials("Abstand", "Versuche je r:", ""),
                 // The dialog runs on the user's network, whose own step factor it offers.
                 StepFactor("network"),
                 Seed(),
                 Threads()},
            .Columns = {"r", "r/N", "return_share", "mean_overlap"},
            // Up to half the neurons, where Hebb's basin ends at the smallest loads, in about
            // twenty distances.
            .GridDefault = [](long long neurons) -> std::array<int, 3> {
                // At least 1, so that a single neuron, where 1 / 2 is 0, still gives a range. 400
                // neurons give 0, 200, 10, which is 21 distances.
                const int to = static_cast<int>(std::max<long long>(1, neurons / 2));
                // Below 20 the division gives 0, as 15 / 20 does for 30 neurons, and the step must
                // be at least 1.
                return {0, to, std::max(1, to / 20)};
            }};
}

} // namespace

// Linear search by exact key; the first match wins. The reference points into Parameters, so it is
// valid only while this description exists and its list is unchanged.
const Parameter& ExperimentDescription::At(std::string_view key) const {
    for (const Parameter& parameter : Parameters)
        if (parameter.Key == key)
            return parameter;
    // An unknown key is a mistake in the calling code, not in the user's input, hence out_of_range
    // with an English text rather than a German message.
    throw std::out_of_range("no parameter " + std::string(key) + " of " + std::string(Command));
}

// Built on the first call, which C++ makes safe for several threads at once, and kept until the
// program ends, so callers may hold on to references and views from it.
const ExperimentDescription& CapacityDescription() {
    static const ExperimentDescription description = MakeCapacity();
    return description;
}

const ExperimentDescription& PhaseDescription() {
    static const ExperimentDescription description = MakePhase();
    return description;
}

const ExperimentDescription& BasinDescription() {
    static const ExperimentDescription description = MakeBasin();
    return description;
}

// The pointers come from the accessors, so this list builds any description not yet in use and
// shares the same objects; addresses can be compared with those of the accessors.
const std::vector<const ExperimentDescription*>& ExperimentDescriptions() {
    static const std::vector<const ExperimentDescription*> all = {
        &CapacityDescription(), &PhaseDescription(), &BasinDescription()};
    return all;
}

void CheckValue(const Bound& bound, double value) {
    // Written as a negated "within", not as "below or above": every comparison with NaN is false,
    // so NaN is refused too. Both ends are included.
    if (!(value >= bound.Low && value <= bound.High))
        throw std::invalid_argument(std::string(bound.Message));
}

// The first failing test decides the message. From 5 to 3 is refused by OrderMessage, but from 0
// to -1 by the message for From or by the order, depending on whether 0 lies within Value.
void CheckRange(const Parameter& parameter, double from, double to, double step) {
    CheckValue(parameter.Value, from);
    // Negated for the same reason as in CheckValue: a NaN as `to` fails here.
    if (!(to >= from))
        throw std::invalid_argument(std::string(parameter.OrderMessage));
    // `to` is at least `from` by now, and so not below Low; this can only fail at the upper end,
    // for example for infinity.
    CheckValue(parameter.Value, to);
    CheckValue(parameter.Step, step);
}

std::string TableHeader(const ExperimentDescription& experiment, bool rules) {
    std::string text;
    for (const std::string_view column : experiment.Columns) {
        // The comma goes before each name except the first, so the line has none at its end.
        if (!text.empty())
            text += ',';
        text += column;
    }
    // Both conditions are needed: the experiment must have such a column and the caller must be
    // comparing rules. Capacity then ends in "mean_updates,rule".
    if (rules && !experiment.RuleColumn.empty()) {
        text += ',';
        text += experiment.RuleColumn;
    }
    return text;
}

// The comparison is exact, including case. The list for the message grows while searching, so it
// is complete exactly when nothing matched.
std::size_t ReadChoice(const Parameter& parameter, std::string_view text) {
    std::string choices;
    for (std::size_t c = 0; c < parameter.Choices.size(); ++c) {
        if (parameter.Choices[c] == text)
            return c;
        // For async and sync the sentence becomes: "x" ist weder async noch sync.
        choices.append(c == 0 ? "weder " : " noch ").append(parameter.Choices[c]);
    }
    throw std::invalid_argument("\"" + std::string(text) + "\" ist " + choices + ".");
}

// Cuts one number after another off the front of the view: "1:100:1" gives 1, 100, 1, and "0.1"
// gives the single 0.1.
std::vector<double> DefaultNumbers(std::string_view text) {
    std::vector<double> numbers;
    while (!text.empty()) {
        // find returns npos when no colon is left; the minimum turns that into the end of the
        // text, so the last number is read like the others.
        const std::size_t colon = std::min(text.find(':'), text.size());
        double value = 0;
        // from_chars ignores the locale, so the point is always the decimal sign. Its result is
        // not looked at: a part that is no number counts as 0.
        std::from_chars(text.data(), text.data() + colon, value);
        numbers.push_back(value);
        // Drops the number with its colon. After the last number there is no colon, and colon + 1
        // would go past the end, which remove_prefix does not allow.
        text.remove_prefix(std::min(colon + 1, text.size()));
    }
    return numbers;
}

std::string KeywordOf(const Parameter& parameter) {
    // An explicit keyword wins, as "rules" does for the key "rule"; otherwise "step-factor"
    // becomes "step_factor".
    if (!parameter.Keyword.empty())
        return std::string(parameter.Keyword);
    std::string keyword(parameter.Key);
    std::ranges::replace(keyword, '-', '_');
    return keyword;
}

} // namespace ormasto
