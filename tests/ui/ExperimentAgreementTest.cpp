// SPDX-License-Identifier: GPL-3.0-or-later
// The experiment dialogs against their descriptions and ormasto-experiment: every field made as
// the description says, and the same values refused with the same message and accepted with
// byte for byte the same table as the command line's.
#include "lab/Experiments.h"
#include "lab/RandomPatterns.h"
#include "model/Netz.h"
#include "platform/Random.h"
#include "tests/ui/ModalDriver.h"
#include "ui/experiments/BasinDialog.h"
#include "ui/experiments/CapacityDialog.h"
#include "ui/experiments/PhaseDialog.h"
#include "ui/widgets/Numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ormasto {
namespace {

// Checks the dialogs in three groups, each test on a fresh Dialogs object built for this 4 x 3
// grid. Fields finds the widgets of one parameter by object name and compares bounds, start value
// and label with its description. Forms counts the rows of each dialog's form. Agreements fills a
// dialog, runs the command line as a child process with the matching options, and compares either
// the two refusals or the bytes of the two tables.
constexpr int Columns = 4, Rows = 3;

/* A network of the offered grid with two learnt patterns and step factor 7, for the basin. */
std::unique_ptr<Net> Offered() {
    auto net = std::make_unique<Net>(Columns, Rows);
    // The fixed seed gives the same two patterns in each test.
    SeededRandom random(3);
    net->ReplacePatterns(RandomPatterns(2, Columns * Rows, random));
    net->LearnWeights();
    // The Fields test expects this 7 again wherever a parameter's DialogDefault is "network", so
    // the two must change together.
    net->SetStepFactor(7);
    return net;
}

/* The three dialogs on the grid offered. */
struct Dialogs {
    // Has to stay ahead of Basin: members are initialised in the order of their declaration, and
    // Basin is given *Network. On destruction the order is reversed, so the network outlives the
    // dialog that refers to it.
    std::unique_ptr<Net> Network = Offered();
    CapacityDialog Capacity{nullptr, Columns, Rows};
    PhaseDialog Phase{nullptr, Columns, Rows};
    BasinDialog Basin{nullptr, *Network, [this] { return Network.get(); },
                      [](const std::exception_ptr&) {}};

    // Any name but "capacity" and "phase" leads to the basin dialog; Description, in contrast,
    // throws for a name it does not find.
    ExperimentDialog& Of(const std::string& command) {
        if (command == "capacity")
            return Capacity;
        if (command == "phase")
            return Phase;
        return Basin;
    }
};

// Searches the list by command name. An unknown command throws, which ends the test instead of
// letting it compare a dialog with the wrong description.
const ExperimentDescription& Description(const std::string& command) {
    for (const ExperimentDescription* experiment : ExperimentDescriptions())
        if (experiment->Command == command)
            return *experiment;
    throw std::out_of_range(command);
}

// Turns a field or label of a description into a QString and puts part in place of each '%'. For
// example, "Temperature%Edit" with the part "From" gives "TemperatureFromEdit"; with the default
// part the '%' just disappears. The size is passed along because a string_view need not end in a
// null character.
QString Name(std::string_view field, const char* part = "") {
    return QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()))
        .replace(QLatin1Char('%'), QLatin1String(part));
}

/* Every parameter of every experiment that the dialogs show. */
struct Shown {
    std::string Command;
    std::string Key;
    friend void PrintTo(const Shown& s, std::ostream* os) { *os << s.Command << " " << s.Key; }
};

// Leaves out parameters with an empty Field, for which there is no widget to look up. A parameter
// that is added to a description with a Field becomes a test case of its own without a change
// here.
std::vector<Shown> ShownParameters() {
    std::vector<Shown> shown;
    for (const ExperimentDescription* experiment : ExperimentDescriptions())
        for (const Parameter& parameter : experiment->Parameters)
            if (!parameter.Field.empty())
                shown.push_back({std::string(experiment->Command), std::string(parameter.Key)});
    return shown;
}

class Fields : public testing::TestWithParam<Shown> {};

// First works out the expected start values in the description's own units, then compares them
// with the widgets that the parameter's type calls for. A range has three widgets, a single value
// one.
TEST_P(Fields, HoldTheDescriptionsBoundsDefaultAndLabel) {
    Dialogs dialogs;
    QDialog& dialog = dialogs.Of(GetParam().Command);
    const ExperimentDescription& experiment = Description(GetParam().Command);
    const Parameter& parameter = experiment.At(GetParam().Key);
    // A DialogDefault made of numbers takes precedence over Default. If it is empty or one of the
    // words for a value of the grid or the network, Default is parsed for now and the blocks below
    // replace it where the word asks for that.
    std::vector<double> values = DefaultNumbers(
        parameter.DialogDefault.empty() || parameter.DialogDefault.starts_with("grid") ||
                parameter.DialogDefault == "network"
            ? parameter.Default
            : parameter.DialogDefault);
    // One dimension of the grid: 3 for the key "rows", 4 for the other key that uses this word.
    if (parameter.DialogDefault == "grid size")
        values = {static_cast<double>(parameter.Key == "rows" ? Rows : Columns)};
    // The bare word "grid" stands for a whole range that depends on the number of neurons, here 4
    // * 3 = 12. Its three numbers are used in the order From, To, Step.
    if (parameter.DialogDefault == "grid") {
        const std::array<int, 3> range = experiment.GridDefault(Columns * Rows);
        values.assign(range.begin(), range.end());
    }
    if (parameter.DialogDefault == "network")
        values = {7};
    // A DialogHigh above 0 replaces the description's upper bound; otherwise the bound of Value
    // holds for the dialog too.
    const double high = parameter.DialogHigh > 0 ? parameter.DialogHigh : parameter.Value.High;
    // ASSERT_NE returns from this lambda only, so a missing box skips its own checks while the
    // other boxes of a range are still compared.
    const auto box = [&](const QString& name, double low, double value) {
        const auto* field = dialog.findChild<QSpinBox*>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        EXPECT_EQ(field->minimum(), low) << name.toStdString();
        // The description keeps its bound as a double, which can be larger than a spin box can
        // hold. The expected maximum is therefore capped at the largest 32-bit int.
        EXPECT_EQ(field->maximum(), std::min<double>(high, 2147483647)) << name.toStdString();
        EXPECT_EQ(field->value(), value) << name.toStdString();
    };
    const auto edit = [&](const QString& name, double value) {
        const auto* field = dialog.findChild<QLineEdit*>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        // The edit shows the value in the dialog's unit. With a DialogScale of 100, for example, a
        // default of 0.25 is expected as 25.
        EXPECT_EQ(field->text(), Real(value * parameter.DialogScale)) << name.toStdString();
    };
    const char* const parts[3] = {"From", "To", "Step"};
    switch (parameter.Type) {
    case ParameterType::Whole:
        box(Name(parameter.Field), parameter.Value.Low, values[0]);
        break;
    case ParameterType::WholeRange:
        // The Step box has a lower bound of its own, while From and To share that of Value. The
        // upper bound is the same for all three.
        for (int p = 0; p < 3; ++p)
            box(Name(parameter.Field, parts[p]), p == 2 ? parameter.Step.Low : parameter.Value.Low,
                values[p]);
        break;
    case ParameterType::Real:
        edit(Name(parameter.Field), values[0]);
        break;
    case ParameterType::RealRange:
        for (int p = 0; p < 3; ++p)
            edit(Name(parameter.Field, parts[p]), values[p]);
        break;
    case ParameterType::Seed:
        // The seed is left open at the start, so there is no number to compare.
        EXPECT_TRUE(dialog.findChild<QLineEdit*>(Name(parameter.Field))->text().isEmpty());
        break;
    default:
        break;
    }
    // The text has to match exactly, but the label may stand anywhere in the dialog. Parameters
    // without a label are passed over.
    if (!parameter.Label.empty()) {
        const QString label = Name(parameter.Label);
        const auto labels = dialog.findChildren<QLabel*>();
        EXPECT_TRUE(std::ranges::any_of(labels, [&](const QLabel* l) {
            return l->text() == label;
        })) << label.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryParameter, Fields, testing::ValuesIn(ShownParameters()),
                         [](const auto& info) {
                             std::string name = info.param.Command + "_" + info.param.Key;
                             // GoogleTest takes only letters, digits and underscores in the names
                             // of test cases, so a key like "step-factor" has to become
                             // "step_factor".
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

/* A row for every labelled parameter and no other, but the view's own: the capacity dialog's
   choice of patterns and its axis. */
TEST(Forms, HaveARowForEachLabelledParameterAndTheViewsOwn) {
    Dialogs dialogs;
    for (const auto& [command, own] : {std::pair{"capacity", 2}, {"phase", 0}, {"basin", 0}}) {
        // The expected number is counted from the description, so a new labelled parameter without
        // a row of its own fails here.
        const auto labelled =
            std::ranges::count_if(Description(command).Parameters, [](const Parameter& parameter) {
                return !parameter.Label.empty();
            });
        const auto* form = dialogs.Of(command).findChild<QFormLayout*>();
        ASSERT_NE(form, nullptr) << command;
        EXPECT_EQ(form->rowCount(), labelled + own) << command;
    }
}

/* One run of the command line: its exit code, its table and its reason, without the program's
   name and the option it names, as a sentence. */
struct CommandRun {
    int Code = -1;
    QByteArray Table;
    QString Reason;
};

// Starts the program whose path the build passes in as ORMASTO_EXPERIMENT and collects its output
// after it has ended. The table is kept as raw bytes for the comparison with the saved file,
// whereas the error text is decoded and trimmed to one sentence.
CommandRun RunCommandLine(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(ORMASTO_EXPERIMENT), arguments);
    // The -1 switches off the time limit, which is 30 seconds by default, so a slow run is not cut
    // short.
    process.waitForFinished(-1);
    CommandRun run{process.exitCode(), process.readAllStandardOutput(), {}};
    // Only the first line holds the reason; whatever follows it is dropped.
    const QString error = QString::fromUtf8(process.readAllStandardError()).section('\n', 0, 0);
    run.Reason = error;
    // Cuts the prefix that the dialog's message does not have. For example, "ormasto-experiment:
    // --noise: der Anteil" leaves "der Anteil", and the capital letter set below turns it into
    // "Der Anteil".
    run.Reason.remove(
        QRegularExpression(QStringLiteral("^ormasto-experiment( basin)?: (--[a-z-]+: )?")));
    // A run that succeeds may leave the reason empty, and then there is no first character to
    // change.
    if (!run.Reason.isEmpty())
        run.Reason[0] = run.Reason[0].toUpper();
    return run;
}

/* A setting of one dialog and the same on the command line; the message where it is refused,
   empty where it runs. */
struct Agreement {
    const char* Name;
    const char* Command;
    std::vector<std::pair<const char*, QString>> Fields; // by object name
    QStringList Options;
    QString Refused;
    friend void PrintTo(const Agreement& a, std::ostream* os) { *os << a.Name; }
};

class Agreements : public testing::TestWithParam<Agreement> {};

// Picks the setter by the type of widget found under the name. Spin boxes take a whole number,
// combo boxes the index of the choice, edits the text as it is, and a check box is ticked by "1"
// and cleared by anything else. The entries are applied in order, so a later one overrides an
// earlier one for the same widget. FAIL marks the test as failed but returns from this function
// only.
void Fill(QDialog& dialog, const std::vector<std::pair<const char*, QString>>& fields) {
    for (const auto& [name, value] : fields) {
        // QSpinBox clamps a number to its range, so a case that expects a refusal needs a number
        // that the box can hold.
        if (auto* box = dialog.findChild<QSpinBox*>(name))
            box->setValue(value.toInt());
        else if (auto* edit = dialog.findChild<QLineEdit*>(name))
            edit->setText(value);
        else if (auto* choice = dialog.findChild<QComboBox*>(name))
            choice->setCurrentIndex(value.toInt());
        else if (auto* check = dialog.findChild<QCheckBox*>(name))
            check->setChecked(value == QStringLiteral("1"));
        else
            FAIL() << "no field " << name;
    }
}

TEST_P(Agreements, TheDialogRefusesOrRunsAsTheCommandLine) {
    const Agreement& agreement = GetParam();
    Dialogs dialogs;
    ExperimentDialog& dialog = dialogs.Of(agreement.Command);
    Fill(dialog, agreement.Fields);
    // The command line runs before the dialog is started, and its result serves both branches
    // below.
    const CommandRun run = RunCommandLine(QStringList{agreement.Command} + agreement.Options);
    if (!agreement.Refused.isEmpty()) {
        QString shown;
        // Has to be in place before the click, because the message box is modal and holds up
        // click() until it is closed. The step reads the text first and then closes the box with
        // its button.
        ModalDriver driver([&shown](QWidget* box) {
            shown = MessageText(box);
            QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
        });
        dialog.findChild<QPushButton*>("StartButton")->click();
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(shown, agreement.Refused);
        // A refusal counts as equal only if the program ends with code 2 and gives the very
        // sentence that the dialog showed.
        EXPECT_EQ(run.Code, 2);
        EXPECT_EQ(run.Reason, agreement.Refused);
        return;
    }
    // Without a successful run there is no table to compare, so the test stops here and prints the
    // program's reason.
    ASSERT_EQ(run.Code, 0) << run.Reason.toStdString();
    // Nothing waits between this click and SaveTable, so the test counts on the run being complete
    // when click() returns.
    dialog.findChild<QPushButton*>("StartButton")->click();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("table.csv"));
    ASSERT_TRUE(dialog.SaveTable(file));
    QFile saved(file);
    // Opened without QIODevice::Text, so line ends are not translated and a difference in them
    // would show up.
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), run.Table);
}

// The fields of a small run, and the same options.
const std::vector<std::pair<const char*, QString>> SmallFields = {
    {"FromBox", "1"},   {"ToBox", "3"},         {"StepBox", "1"}, {"NoiseEdit", "25"},
    {"TrialsBox", "2"}, {"StepFactorBox", "5"}, {"SeedEdit", "3"}};
// SmallFields in the command line's units: a noise of 25 in the dialog is 0.25 here, and the three
// boxes 1, 3 and 1 become 1:3:1. The grid has to be named as 4 by 3, because the dialogs already
// got that size when they were made.
const QStringList SmallOptions = {"--columns",     "4",       "--rows", "3",        "--patterns",
                                  "1:3:1",         "--noise", "0.25",   "--trials", "2",
                                  "--step-factor", "5",       "--seed", "3"};

// Appends without removing duplicates and relies on Fill, where the last entry wins: SmallFields
// with a further {"NoiseEdit", "150"} sets 25 first and 150 after it. The list is taken by value,
// so the shared SmallFields stays unchanged.
std::vector<std::pair<const char*, QString>>
With(std::vector<std::pair<const char*, QString>> fields,
     const std::vector<std::pair<const char*, QString>>& more) {
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

// A case with an empty last member must run and give equal tables; the others name the message
// that both sides must show. The basin cases do not build on SmallFields, since that dialog works
// on the network from Offered. Its 12 neurons make a distance of 13 one too many, and its two
// patterns, counted from 0, make number 2 the first that does not exist.
INSTANTIATE_TEST_SUITE_P(
    EveryExperiment, Agreements,
    testing::Values(
        Agreement{"CapacityRuns", "capacity", SmallFields, SmallOptions, {}},
        Agreement{"CapacityAtATemperature",
                  "capacity",
                  With(SmallFields, {{"TemperatureEdit", "0.5"}}),
                  SmallOptions + QStringList{"--temperature", "0.5"},
                  {}},
        Agreement{"CapacitySynchronous",
                  "capacity",
                  With(SmallFields, {{"UpdateBox", "1"}}),
                  SmallOptions + QStringList{"--update", "sync"},
                  {}},
        Agreement{"CapacityComparesRules",
                  "capacity",
                  With(SmallFields, {{"StorkeyBox", "1"}}),
                  SmallOptions + QStringList{"--rule", "hebb", "--rule", "storkey"},
                  {}},
        Agreement{"CapacityNoiseAboveAll", "capacity", With(SmallFields, {{"NoiseEdit", "150"}}),
                  SmallOptions + QStringList{"--noise", "1.5"},
                  "Der Anteil gestörter Neuronen muss zwischen 0 und 100 % liegen."},
        Agreement{"CapacityNegativeTemperature", "capacity",
                  With(SmallFields, {{"TemperatureEdit", "-1"}}),
                  SmallOptions + QStringList{"--temperature", "-1"},
                  "Die Temperatur muss eine Zahl von mindestens 0 sein."},
        Agreement{"CapacitySynchronousWarm", "capacity",
                  With(SmallFields, {{"UpdateBox", "1"}, {"TemperatureEdit", "0.5"}}),
                  SmallOptions + QStringList{"--update", "sync", "--temperature", "0.5"},
                  "Synchrone Schritte gibt es nur bei der Temperatur 0."},
        Agreement{"CapacityPatternsBackwards", "capacity",
                  With(SmallFields, {{"FromBox", "5"}, {"ToBox", "3"}}),
                  SmallOptions + QStringList{"--patterns", "5:3"},
                  "Die größte Musterzahl darf nicht kleiner als die kleinste sein."},
        Agreement{"PhaseRuns",
                  "phase",
                  With(SmallFields, {{"TemperatureFromEdit", "0"},
                                     {"TemperatureToEdit", "0.2"},
                                     {"TemperatureStepEdit", "0.1"}}),
                  SmallOptions + QStringList{"--temperature", "0:0.2:0.1"},
                  {}},
        Agreement{"PhaseByStorkey",
                  "phase",
                  With(SmallFields, {{"TemperatureToEdit", "0.1"}, {"RuleBox", "2"}}),
                  SmallOptions + QStringList{"--temperature", "0:0.1:0.1", "--rule", "storkey"},
                  {}},
        Agreement{"PhaseBackwards", "phase",
                  With(SmallFields, {{"TemperatureFromEdit", "1"}, {"TemperatureToEdit", "0"}}),
                  SmallOptions + QStringList{"--temperature", "1:0"},
                  "Die höchste Temperatur darf nicht kleiner als die niedrigste sein."},
        Agreement{"PhaseStepZero", "phase", With(SmallFields, {{"TemperatureStepEdit", "0"}}),
                  SmallOptions + QStringList{"--temperature", "0:1.5:0"},
                  "Die Schrittweite der Temperatur muss größer als 0 sein."},
        Agreement{"PhaseNoiseBelowNone", "phase", With(SmallFields, {{"NoiseEdit", "-5"}}),
                  SmallOptions + QStringList{"--noise", "-0.05"},
                  "Der Anteil gestörter Neuronen muss zwischen 0 und 100 % liegen."},
        Agreement{"BasinBeyondTheNeurons",
                  "basin",
                  {{"FromBox", "0"}, {"ToBox", "13"}, {"SeedEdit", "1"}},
                  {"--columns", "4", "--rows", "3", "--patterns", "2", "--distances", "0:13",
                   "--seed", "1"},
                  "Der größte Abstand darf nicht größer als die Zahl der Neuronen sein."},
        Agreement{
            "BasinPatternBeyond",
            "basin",
            {{"PatternBox", "2"}, {"SeedEdit", "1"}},
            {"--columns", "4", "--rows", "3", "--patterns", "2", "--pattern", "2", "--seed", "1"},
            "Die Musternummer liegt außerhalb der gespeicherten Muster."},
        Agreement{"BasinDistancesBackwards",
                  "basin",
                  {{"FromBox", "5"}, {"ToBox", "3"}, {"SeedEdit", "1"}},
                  {"--columns", "4", "--rows", "3", "--distances", "5:3", "--seed", "1"},
                  "Der größte Abstand darf nicht kleiner als der kleinste sein."}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace ormasto
