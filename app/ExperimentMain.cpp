// SPDX-License-Identifier: GPL-3.0-or-later
// ormasto-experiment: the experiments without a window, each table as CSV on standard output
// (`capacity`, the default; `phase`; `basin`), their options those of the experiments'
// descriptions.
#include "lab/Basin.h"
#include "lab/Capacity.h"
#include "lab/Experiments.h"
#include "lab/Phase.h"
#include "lab/RuleCodes.h"
#include "platform/Random.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using ormasto::ExperimentDescription;
using ormasto::Parameter;
using ormasto::ParameterType;

// Turns the command line into a checked setup, runs one experiment with it and streams the table
// row by row. main picks the experiment, AddOptions builds the parser from its description, and
// Read converts the option texts through Arguments, whose readers throw BadArgument with the
// option's name. During the run two parties share one stop flag: TableWriter sets it when a write
// fails, ReaderWatch when the reader of standard output has gone, and the run receives it as
// Cancel. Messages, seed and progress go to standard error, so standard output carries the table
// alone.
constexpr int BadArguments = 2;
// Returned once a run has begun and memory runs out or the table cannot be written; a refused
// command line gives BadArguments instead.
constexpr int Failure = 1;

// Carries a finished German message that already names the option. It is no std::invalid_argument,
// the type which the library's checks throw, so main catches the two separately and refuses the
// command line for either.
class BadArgument : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/* The whole text as one number of type T, nothing before or after it. */
template <class T> std::optional<T> Number(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    // from_chars skips no leading space, takes no plus sign and ignores the locale, so " 5", "+5"
    // and, for a double, "0,5" are refused.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Both tests are needed: "12x" converts to 12 without an error but stops before the end, and
    // an empty text is an error at once.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

/* Why the text is no number of type T, quoted: it is none, or it lies outside T's range. */
template <class T> std::string NotANumber(const std::string& text) {
    const std::string quoted = "\"" + text + "\"";
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // On overflow from_chars still moves past the whole number, so for an int "99999999999" counts
    // as outside the range, while "99999999999x" stops early and is no number.
    bool outside = error == std::errc::result_out_of_range && stop == end;
    // For an unsigned type from_chars does not accept a minus sign and reports "-5" as no number
    // at all. A minus followed by nothing but digits is therefore recognised here as a number
    // below the range; a lone "-" is not.
    if constexpr (std::is_unsigned_v<T>)
        outside = outside || (text.size() > 1 && text[0] == '-' &&
                              text.find_first_not_of("0123456789", 1) == std::string::npos);
    if (!outside)
        return quoted + " ist keine Zahl.";
    // The bounds are left out for floating types because numeric_limits::min() is there the
    // smallest positive normal value, not the lowest one. A text such as "1e999" ends up here.
    if constexpr (std::is_floating_point_v<T>)
        return quoted + " liegt außerhalb dessen, was eine Zahl (double) fassen kann.";
    else
        return quoted + " liegt außerhalb des Bereichs von " +
               std::to_string(std::numeric_limits<T>::min()) + " bis " +
               std::to_string(std::numeric_limits<T>::max()) + ".";
}

/* FROM:TO:STEP of whole numbers, for the option named; FROM:TO takes the step 1, and a single
   value v stands for v:v. */
struct WholeRange {
    int From = 0;
    int To = 0;
    int Step = 1;
};

/* The parts of VON:BIS:SCHRITT, empty ones included. */
std::vector<std::string> Parts(const std::string& text) {
    // Starting with one empty part means the result is never empty: it has one part more than the
    // text has colons. "1::3" gives "1", "" and "3", and an empty text gives a single empty part.
    std::vector<std::string> parts{""};
    for (const char c : text)
        if (c == ':')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    return parts;
}

// Reads the parts first and judges the form afterwards. Whether From lies below To, or Step is
// positive, is not examined here; Read hands the finished setup to CheckSetup.
WholeRange ReadWholeRange(const std::string& option, const std::string& text) {
    const std::vector<std::string> parts = Parts(text);
    std::vector<int> values;
    for (const std::string& part : parts) {
        // A part that fails to convert is either refused at once, if it consists of digits and
        // minus signs, or left out of values. "1:99999999999" thus gets the message about the
        // range, and "1:x:3" the one about the form.
        if (const auto value = Number<int>(part))
            values.push_back(*value);
        else if (!part.empty() && part.find_first_not_of("-0123456789") == std::string::npos)
            throw BadArgument("--" + option + ": " + NotANumber<int>(part));
    }
    // Fewer values than parts means that a part was skipped above, as in "1:x:3" with two values
    // for three parts. Past this check there are one to three values, so values[0] exists.
    if (values.size() != parts.size() || values.size() > 3)
        throw BadArgument("--" + option + ": \"" + text + "\" hat nicht die Form VON:BIS:SCHRITT.");
    // "5:25:10" gives 5, 25, 10; "5:25" gives 5, 25, 1; "7" gives 7, 7, 1.
    return {values[0], values.size() > 1 ? values[1] : values[0],
            values.size() > 2 ? values[2] : 1};
}

/* VON[:BIS[:SCHRITT]] of reals; FROM:TO takes the step 0.1, and a single value v stands for
   v:v. */
struct RealRange {
    double From = 0;
    double To = 0;
    double Step = 0.1;
};

/* One temperature, refused as it is read where it is no number of at least 0: each T of a
   range is a capacity run's temperature. */
double ReadTemperature(const std::string& option, const std::string& text) {
    const auto value = Number<double>(text);
    if (!value)
        throw BadArgument("--" + option + ": " + NotANumber<double>(text));
    try {
        // The limit comes from the capacity experiment's own description, so a phase range obeys
        // the same one as a single temperature.
        ormasto::CheckValue(ormasto::CapacityDescription().At("temperature").Value, *value);
    } catch (const std::invalid_argument& error) {
        std::string why = error.what();
        // The message follows "--option: " in the middle of a line, hence the small first letter.
        // The cast to unsigned char is required, since tolower is undefined for a negative char.
        why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
        throw BadArgument("--" + option + ": " + why);
    }
    return *value;
}

// Unlike ReadWholeRange, this counts the parts before converting them, and an empty part is
// reported as no number rather than as a wrong form. The step passes through ReadTemperature too
// and so meets the same limit as From and To.
RealRange ReadRealRange(const std::string& option, const std::string& text) {
    const std::vector<std::string> parts = Parts(text);
    if (parts.size() > 3)
        throw BadArgument("--" + option + ": \"" + text + "\" hat nicht die Form VON:BIS:SCHRITT.");
    std::vector<double> values;
    for (const std::string& part : parts)
        values.push_back(ReadTemperature(option, part));
    // "0.2:0.8" gives 0.2, 0.8 and the step 0.1; "0.5" gives 0.5, 0.5 and 0.1.
    return {values[0], values.size() > 1 ? values[1] : values[0],
            values.size() > 2 ? values[2] : 0.1};
}

/* The values of one sub-command's options, each read by its parameter's type; an option not
   given has its description's default. */
class Arguments {
public:
    // Keeps references to both arguments, so they must outlive this object, and the parser must
    // have parsed the command line before a value is asked for.
    Arguments(const QCommandLineParser& parser, const ExperimentDescription& experiment)
        : Parser(parser), Experiment(experiment) {}

    bool Given(const char* key) const { return Parser.isSet(QString::fromLatin1(key)); }

    // A default travels the same way as a value typed by the user: as text, converted and checked
    // here.
    int Whole(const char* key) const {
        const std::string text = Text(key);
        const auto value = Number<int>(text);
        if (!value)
            throw BadArgument(std::string("--") + key + ": " + NotANumber<int>(text));
        return *value;
    }
    double Real(const char* key) const {
        const std::string text = Text(key);
        // The string_view compares the characters; == on two const char pointers would compare
        // addresses.
        if (std::string_view(key) == "temperature")
            return ReadTemperature(key, text);
        const auto value = Number<double>(text);
        if (!value)
            throw BadArgument(std::string("--") + key + ": " + NotANumber<double>(text));
        return *value;
    }
    WholeRange Wholes(const char* key) const { return ReadWholeRange(key, Text(key)); }
    RealRange Reals(const char* key) const { return ReadRealRange(key, Text(key)); }
    /* The seed given, else one from the clock. */
    std::uint64_t Seed() const {
        // Without --seed, each call takes a new seed from the clock. A setup therefore calls this
        // once and keeps the number, and main reports that stored one.
        if (!Given("seed"))
            return ormasto::SeededRandom::FromClock().Seed();
        const std::string text = Text("seed");
        const auto value = Number<std::uint64_t>(text);
        if (!value)
            throw BadArgument("--seed: " + NotANumber<std::uint64_t>(text));
        return *value;
    }
    std::vector<ormasto::LearningRule> Rules(const char* key) const {
        const Parameter& parameter = Experiment.At(key);
        // values() gives one entry for each time the option was written, in the order of the
        // command line, and that order becomes the order of the rules.
        QStringList codes = Parser.values(QString::fromLatin1(key));
        // The parser knows no defaults, as AddOptions registers none with it, so an option not
        // given yields an empty list and the description's default is put in here.
        if (codes.isEmpty() && !parameter.Default.empty())
            codes.append(QString::fromUtf8(parameter.Default.data(),
                                           static_cast<qsizetype>(parameter.Default.size())));
        // The parser accepts a repeated option, so an experiment that takes one rule must refuse
        // the second here instead of dropping it.
        if (parameter.Type == ParameterType::Rule && codes.size() > 1)
            throw BadArgument(std::string("--") + key + ": " + std::string(Experiment.Command) +
                              " nimmt nur eine Regel.");
        std::vector<ormasto::LearningRule> rules;
        for (const QString& code : codes) {
            try {
                rules.push_back(ormasto::ReadRuleCode(code.toStdString()));
            } catch (const std::invalid_argument& error) {
                // ReadRuleCode does not know which option its text came from; the name is added
                // here.
                throw BadArgument(std::string("--") + key + ": " + error.what());
            }
        }
        return rules;
    }
    /* Which of the parameter's choices was given, by its index. */
    std::size_t Choice(const char* key) const {
        try {
            return ormasto::ReadChoice(Experiment.At(key), Text(key));
        } catch (const std::invalid_argument& error) {
            throw BadArgument(std::string("--") + key + ": " + error.what());
        }
    }

private:
    // Where an option is repeated, QCommandLineParser::value returns the last one given.
    std::string Text(const char* key) const {
        if (Given(key))
            return Parser.value(QString::fromLatin1(key)).toStdString();
        return std::string(Experiment.At(key).Default);
    }

    const QCommandLineParser& Parser;
    const ExperimentDescription& Experiment;
};

// Fills what the capacity and phase experiments share. The temperature is left to the caller,
// which needs one value for capacity and a range for phase, and so is the call of CheckSetup.
// Options are read in this order, so of several bad ones the first read here is reported.
ormasto::CapacitySetup CapacityOf(const Arguments& given) {
    ormasto::CapacitySetup setup;
    setup.Columns = given.Whole("columns");
    setup.Rows = given.Whole("rows");
    const WholeRange patterns = given.Wholes("patterns");
    setup.PatternsFrom = patterns.From;
    setup.PatternsTo = patterns.To;
    setup.PatternsStep = patterns.Step;
    // The option is a fraction and the setup a percentage: 0.25 becomes 25.
    setup.NoisePercent = given.Real("noise") * 100;
    setup.Trials = given.Whole("trials");
    setup.StepFactor = given.Whole("step-factor");
    setup.Seed = given.Seed();
    setup.Threads = given.Whole("threads");
    setup.Rules = given.Rules("rule");
    setup.Update =
        given.Choice("update") == 1 ? ormasto::UpdateMode::Sync : ormasto::UpdateMode::Async;
    return setup;
}

/* The setup of the command's options, checked as the experiment checks it. */
struct Setups {
    // Filled for the phase experiment as well, from Phase.Capacity; main takes the seed from here
    // for both.
    ormasto::CapacitySetup Capacity;
    ormasto::PhaseSetup Phase;
    ormasto::BasinSetup Basin;
};

// Fills the members that belong to the chosen experiment and leaves the rest at their defaults. A
// refusal leaves as an exception: BadArgument from the readers, std::invalid_argument from
// CheckSetup.
Setups Read(const Arguments& given, const ExperimentDescription& experiment) {
    Setups setups;
    // Experiments are told apart by address, so the reference must be to the description object
    // itself; a copy would fall through to the capacity branch.
    if (&experiment == &ormasto::BasinDescription()) {
        ormasto::BasinSetup& setup = setups.Basin;
        setup.Columns = given.Whole("columns");
        setup.Rows = given.Whole("rows");
        setup.Patterns = given.Whole("patterns");
        setup.Rule = given.Rules("rule").front();
        setup.Pattern = given.Whole("pattern");
        const WholeRange distances = given.Wholes("distances");
        setup.DistanceFrom = distances.From;
        setup.DistanceTo = distances.To;
        setup.DistanceStep = distances.Step;
        setup.Trials = given.Whole("trials");
        setup.StepFactor = given.Whole("step-factor");
        setup.Seed = given.Seed();
        setup.Threads = given.Whole("threads");
        ormasto::CheckSetup(setup);
    } else if (&experiment == &ormasto::PhaseDescription()) {
        setups.Phase.Capacity = CapacityOf(given);
        const RealRange temperatures = given.Reals("temperature");
        setups.Phase.TemperatureFrom = temperatures.From;
        setups.Phase.TemperatureTo = temperatures.To;
        setups.Phase.TemperatureStep = temperatures.Step;
        ormasto::CheckSetup(setups.Phase);
        // Copied after the check, so that the seed can be found in the same place as for a
        // capacity run.
        setups.Capacity = setups.Phase.Capacity;
    } else {
        setups.Capacity = CapacityOf(given);
        setups.Capacity.Temperature = given.Real("temperature");
        ormasto::CheckSetup(setups.Capacity);
    }
    return setups;
}

/* Why the parser refused the arguments, in German whether or not Qt's translations are
   installed. Without an unknown option it is a value given to an option that takes none, or a
   value missing after the last argument. */
std::string ParseError(const QCommandLineParser& parser, const QStringList& arguments) {
    // Tested first, since an unknown option is the one cause that the parser names itself. The
    // name comes without its dashes: "x" is shown as "-x", "foo" as "--foo".
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().first();
        return "unbekannte Option \"" + std::string(name.size() > 1 ? "--" : "-") +
               name.toStdString() + "\".";
    }
    // mid(1) leaves out the program's name. For "--help=1" the part before the equals sign is
    // "--help", one of the options that take no value.
    for (const QString& argument : arguments.mid(1)) {
        const QString name = argument.section(u'=', 0, 0);
        if (argument.contains(u'=') &&
            QStringList{"-h", "--help", "--help-all", "-v", "--version"}.contains(name))
            return name.toStdString() + ": diese Option nimmt keinen Wert.";
    }
    // An option that needs a value can lack it only at the end, where no further argument follows,
    // as in "--trials" written last.
    const QString last = arguments.size() > 1 ? arguments.last() : QString();
    if (last.startsWith(u'-'))
        return last.toStdString() + ": es fehlt der Wert.";
    return parser.errorText().toStdString();
}

/* What each experiment does, before the usage line that names them all. */
constexpr const char* CapacityIntro =
    "Kapazitätsexperiment eines Hopfield-Netzes: für jede Musterzahl P lernt jeder Versuch "
    "P Zufallsmuster, stört Muster 0 und lässt das Netz laufen, bis es stabil ist (höchstens "
    "Schrittfaktor mal N Schritte). Ausgabe als CSV: P, P/N, mittlere Überlappung mit "
    "Muster 0, Anteil perfekter Erinnerungen, mittlere Zahl der Schritte. Mit --rule lernt "
    "jede Regel dieselben Versuche (dieselben Muster, Störungen und Schritte), je Regel ein "
    "Block von Zeilen, und die letzte Spalte rule nennt die Regel. Derselbe Startwert ergibt "
    "dieselbe Tabelle, mit jeder Zahl von Threads und auf jedem Rechner.";
constexpr const char* BasinIntro =
    "Einzugsbereich eines Musters: jeder Versuch lernt P Zufallsmuster, schaltet in Muster k "
    "(--pattern, sonst 0) genau r verschiedene Neuronen um und lässt das Netz laufen, bis es "
    "stabil ist (höchstens Schrittfaktor mal N Schritte). Ausgabe als CSV je Abstand r: r, "
    "r/N, Anteil der Versuche, die genau zu Muster k zurückkehren, mittlere Überlappung mit "
    "Muster k. "
    "Auf stderr der Einzugsradius: das größte r, bis zu dem der Anteil mindestens 0,9 "
    "bleibt, -1 schon beim kleinsten Abstand darunter. Derselbe Startwert ergibt dieselbe "
    "Tabelle, mit jeder Zahl von Threads und auf jedem Rechner.";

/* The option's help: its text and, where it has one, its default. */
QString HelpLine(const Parameter& parameter) {
    // A help text "Text" with the default 10 becomes "Text (10)."; without a default it is "Text."
    // alone.
    std::string text(parameter.Help);
    if (!parameter.Default.empty())
        text += " (" + std::string(parameter.Default) + ")";
    return QString::fromStdString(text + ".");
}

// Builds the help and the options from the descriptions, so a parameter added to a description
// appears here without further work. The phase experiment shares the capacity text.
void AddOptions(QCommandLineParser& parser, const ExperimentDescription& experiment) {
    std::string usage = "Aufruf: ormasto-experiment [";
    std::string commands;
    for (const ExperimentDescription* each : ormasto::ExperimentDescriptions()) {
        // The first command gets no bar before it, so the names join as a|b|c inside the brackets.
        usage.append(each == ormasto::ExperimentDescriptions().front() ? "" : "|")
            .append(each->Command);
        commands.append(" ").append(each->Help);
    }
    const bool basin = &experiment == &ormasto::BasinDescription();
    parser.setApplicationDescription(
        QString::fromUtf8(basin ? BasinIntro : CapacityIntro) +
        QString::fromStdString("\n\n" + usage + "] [Optionen]." + commands));
    parser.addHelpOption();
    parser.addVersionOption();
    // Qt is given no default values, only the help text that mentions them. Arguments relies on
    // this: isSet and values() then tell what the user really wrote, and the default comes from
    // the description.
    for (const Parameter& parameter : experiment.Parameters)
        parser.addOption(
            {QString::fromUtf8(parameter.Key.data(), static_cast<qsizetype>(parameter.Key.size())),
             HelpLine(parameter),
             QString::fromUtf8(parameter.ValueName.data(),
                               static_cast<qsizetype>(parameter.ValueName.size()))});
}

/* Tells `stop` when the reader of standard output has gone, as `head` does after its lines,
   so that the run ends without waiting for its next row. */
class ReaderWatch {
public:
    // The thread starts in this constructor and uses both `stop` and this object, so `stop` must
    // outlive the watch. The destructor of the jthread requests the stop and joins.
    explicit ReaderWatch(std::atomic<bool>& stop)
        : Watcher([&stop, this](std::stop_token done) {
              // No events are asked for, because poll reports POLLERR and POLLHUP regardless;
              // asking for POLLOUT would wake it whenever there is room to write.
              pollfd out{STDOUT_FILENO, 0, 0};
              while (!done.stop_requested()) {
                  // The limit of 100 ms bounds how long the destructor waits for the thread. A
                  // timeout (0) or an interrupted call (-1) merely goes round again.
                  if (poll(&out, 1, 100) > 0) {
                      if (out.revents & (POLLERR | POLLHUP)) {
                          // Set before `stop`, so that a run ended by this thread finds
                          // ReaderGone() already true.
                          Gone = true;
                          stop = true;
                      }
                      // The condition would last, and poll would return at once each time, so the
                      // thread ends after the first report.
                      return;
                  }
              }
          }) {}

    bool ReaderGone() const { return Gone; }

private:
    // Declared before Watcher on purpose: members are built in this order and destroyed in
    // reverse, so the flag exists before the thread starts and until it has been joined.
    std::atomic<bool> Gone{false};
    std::jthread Watcher;
};

/* Writes each piece of the table as soon as it is known, so that a run that is stopped keeps
   the rows it made; a reader that went away stops the run. */
struct TableWriter {
    // Shared with the run and with ReaderWatch. The row callbacks hold this writer by reference,
    // so main sees the two flags below after the run.
    std::atomic<bool>& Stop;
    bool ReaderGone = false;
    bool Failed = false;

    void operator()(const std::string& text) {
        // After the first failure nothing more is written, as rows may still arrive before the run
        // notices the stop.
        if (ReaderGone || Failed)
            return;
        // The flush makes a lost reader or a full disk show at this row rather than at the
        // program's end, while errno still tells the cause.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0) {
            (errno == EPIPE ? ReaderGone : Failed) = true;
            Stop = true;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("ormasto-experiment");
    QCoreApplication::setApplicationVersion(ORMASTO_VERSION);
    // The parser's own texts (the help's headings, its errors) in German where Qt has them.
    QTranslator translator;
    // Where the translation is not found the texts stay in English, and the program goes on.
    if (translator.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
    QStringList arguments = QCoreApplication::arguments();
    const ExperimentDescription* experiment = &ormasto::CapacityDescription();
    if (arguments.size() > 1)
        for (const ExperimentDescription* each : ormasto::ExperimentDescriptions())
            if (arguments[1].toStdString() == each->Command) {
                experiment = each;
                arguments.removeAt(1);
            }
    const bool basin = experiment == &ormasto::BasinDescription();
    // The basin's messages name it, as its help does.
    const std::string name = basin ? "ormasto-experiment basin" : "ormasto-experiment";
    // Prints the reason with a hint to the help and returns the exit code, so that a caller can
    // write return refuse(...).
    const auto refuse = [&name](const std::string& why) {
        std::fprintf(stderr, "%s: %s\nHilfe: %s --help\n", name.c_str(), why.c_str(), name.c_str());
        return BadArguments;
    };
    QCommandLineParser parser;
    AddOptions(parser, *experiment);
    // parse() reports a failure to the caller, where process() would print Qt's own message and
    // exit. In return, help and version have to be handled by hand below.
    if (!parser.parse(arguments))
        return refuse(ParseError(parser, arguments));
    // showHelp and showVersion end the process. They come before the values are read, so --help
    // works beside a bad value.
    if (parser.isSet("help"))
        parser.showHelp(0);
    if (parser.isSet("version"))
        parser.showVersion();

    Setups setups;
    try {
        // A misspelt command ends up here too: "phse" matches no description and remains as a
        // positional argument.
        if (!parser.positionalArguments().isEmpty())
            throw BadArgument("unerwartetes Argument \"" +
                              parser.positionalArguments().first().toStdString() + "\".");
        setups = Read(Arguments(parser, *experiment), *experiment);
    } catch (const BadArgument& error) {
        return refuse(error.what());
    } catch (const std::invalid_argument& error) {
        return refuse(error.what());
    }
    // Read copies the phase setup's capacity part, so two cases are enough for three experiments.
    const std::uint64_t seed = basin ? setups.Basin.Seed : setups.Capacity.Seed;
    // A seed taken from the clock is printed, so that the run can be repeated with --seed.
    if (!parser.isSet("seed"))
        std::fprintf(stderr, "Startwert: %llu\n", static_cast<unsigned long long>(seed));

    // A reader that went away makes a write fail with EPIPE instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> stop{false};
    TableWriter write{stop};
    // Progress is drawn for a person at a terminal; in a redirected standard error the carriage
    // returns would pile up.
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const std::function<void(std::int64_t, std::int64_t)> progress =
        terminal ? [](std::int64_t done, std::int64_t total) {
            // The carriage return overwrites the previous count on the same line. No newline
            // follows, which is why one is written after the run and before the memory message.
            std::fprintf(stderr, "\rVersuche: %lld von %lld", static_cast<long long>(done),
                         static_cast<long long>(total));
            std::fflush(stderr);
        }
                 : std::function<void(std::int64_t, std::int64_t)>();
    // Remains empty for the other experiments and for a cancelled basin run, whose radius would
    // rest on part of the rows.
    std::optional<int> radius;
    try {
        // Lives inside the try block, so its thread is joined before the handler or the code after
        // it runs. `stop` is declared outside and outlives it.
        const ReaderWatch watch(stop);
        if (basin) {
            // A table without rows is the header alone. It is written before the run, and its
            // length serves to cut it from each later piece.
            const std::string header = ormasto::BasinCsv({});
            write(header);
            const ormasto::BasinResult result = ormasto::RunBasin(
                setups.Basin, {.Cancel = &stop,
                               .Progress = progress,
                               .RowDone = [&](const ormasto::BasinRow& row) {
                                   // The CSV function returns a header with each table. With a
                                   // header of 12 characters, the one-row table is written from
                                   // its 13th character on.
                                   write(ormasto::BasinCsv({row}).substr(header.size()));
                               }});
            if (!result.Cancelled)
                radius = result.Radius;
        } else if (experiment == &ormasto::PhaseDescription()) {
            // The header is made from the setup, so the row callback must pass the same setup for
            // the length to fit.
            const std::string header = ormasto::PhaseCsv({}, setups.Phase);
            write(header);
            ormasto::RunPhase(
                setups.Phase,
                {.Cancel = &stop,
                 .Progress = progress,
                 .RowDone = [&](const ormasto::PhaseRow& row) {
                     write(ormasto::PhaseCsv({row}, setups.Phase).substr(header.size()));
                 }});
        } else {
            const std::string header = ormasto::CapacityCsv({}, setups.Capacity);
            write(header);
            ormasto::RunCapacity(
                setups.Capacity,
                {.Cancel = &stop,
                 .Progress = progress,
                 .RowDone = [&](const ormasto::CapacityRow& row) {
                     write(ormasto::CapacityCsv({row}, setups.Capacity).substr(header.size()));
                 }});
        }
        // Must stand inside the block, while `watch` still exists. The watch may have stopped the
        // run between two rows, with no write having failed.
        write.ReaderGone = write.ReaderGone || watch.ReaderGone();
    } catch (const std::bad_alloc&) {
        if (terminal)
            std::fputc('\n', stderr);
        std::fprintf(stderr, "ormasto-experiment: nicht genug Speicher für die Netze.\n");
        return Failure;
    }
    if (terminal)
        std::fputc('\n', stderr);
    // A reader that left early, as `head` does, is a normal end with exit code 0, even if a write
    // failed as well.
    if (write.Failed && !write.ReaderGone) {
        std::fprintf(stderr, "ormasto-experiment: die Tabelle ließ sich nicht schreiben.\n");
        return Failure;
    }
    // Tests whether a radius is there, not its value: 0 and -1 are printed too.
    if (radius)
        std::fprintf(stderr, "Einzugsradius: %d\n", *radius);
    return 0;
}
