// SPDX-License-Identifier: GPL-3.0-or-later
// ormasto-experiment: the experiments without a window, each table as CSV on standard output
// (`capacity`, the default; `phase`; `basin`).
#include "lab/Basin.h"
#include "lab/Capacity.h"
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
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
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

// The readers below fill a setup struct from the parser and throw BadArgument at the first value
// they refuse; main and BasinCommand catch it, print the reason with a hint at --help to stderr
// and return this status. The table goes to standard output, while the seed, the progress and the
// errors go to stderr and so stay out of the CSV.
constexpr int BadArguments = 2;
// Returned when memory runs out or the table cannot be written. A reader that has closed the pipe
// does not count as a failure: that run ends with 0.
constexpr int Failure = 1;

// Derives from runtime_error and not from std::invalid_argument, so the handlers that translate
// the lab's invalid_argument do not catch it. Its text is printed to the user as it stands.
class BadArgument : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/* The whole text as one number of type T, nothing before or after it. */
template <class T> std::optional<T> Number(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12x" yields 12 without an
    // error; only the comparison with end refuses it. Empty text, a leading blank and a leading
    // plus already fail inside from_chars.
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
    // from_chars moves stop past all the characters that look like a number even when the value
    // does not fit, so stop == end tells "99999999999" for an int (out of range) from
    // "99999999999x" (no number).
    bool outside = error == std::errc::result_out_of_range && stop == end;
    // For an unsigned T from_chars takes a minus sign as no number at all. Without this case "-5"
    // for --seed would be called no number instead of being told the permitted range.
    if constexpr (std::is_unsigned_v<T>)
        outside = outside || (text.size() > 1 && text[0] == '-' &&
                              text.find_first_not_of("0123456789", 1) == std::string::npos);
    if (!outside)
        return quoted + " ist keine Zahl.";
    // For a floating type numeric_limits::min() is the smallest positive normal value, not the
    // lowest one, so the range message of the other branch would mislead here.
    if constexpr (std::is_floating_point_v<T>)
        return quoted + " liegt außerhalb dessen, was eine Zahl (double) fassen kann.";
    else
        return quoted + " liegt außerhalb des Bereichs von " +
               std::to_string(std::numeric_limits<T>::min()) + " bis " +
               std::to_string(std::numeric_limits<T>::max()) + ".";
}

// Callers ask isSet first, so an option that is absent keeps the setup's initial value. T fixes
// both the accepted range and the range named in the message.
template <class T> T Read(const QCommandLineParser& parser, const QString& name) {
    const std::string text = parser.value(name).toStdString();
    const auto value = Number<T>(text);
    if (!value)
        throw BadArgument("--" + name.toStdString() + ": " + NotANumber<T>(text));
    return *value;
}

/* FROM:TO:STEP of whole numbers, for the option named; FROM:TO takes the step 1, and a single
   value v stands for v:v. */
struct WholeRange {
    int From = 0;
    int To = 0;
    int Step = 1;
};

WholeRange ReadWholeRange(const std::string& option, const std::string& text) {
    // Starts with one empty part, so that back() is valid from the first character on. "1:100:5"
    // gives "1", "100", "5"; an empty text gives one empty part, which is refused below.
    std::vector<std::string> parts{""};
    for (const char c : text)
        if (c == ':')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    std::vector<int> values;
    for (const std::string& part : parts) {
        // A part made only of digits and minus signs gets the precise message at once, such as an
        // int out of range. Any other bad part is merely left out of values, so the size
        // comparison after the loop notices it.
        if (const auto value = Number<int>(part))
            values.push_back(*value);
        else if (!part.empty() && part.find_first_not_of("-0123456789") == std::string::npos)
            throw BadArgument("--" + option + ": " + NotANumber<int>(part));
    }
    // Fewer values than parts means that a part was empty or no number, as in "1::5" or "a:5";
    // more than three means a colon too many. Past this check values holds one to three numbers,
    // so values[0] exists.
    if (values.size() != parts.size() || values.size() > 3)
        throw BadArgument("--" + option + ": \"" + text + "\" hat nicht die Form VON:BIS:SCHRITT.");
    // "7" becomes 7:7:1, "1:100" becomes 1:100:1 and "1:100:5" stays as given.
    return {values[0], values.size() > 1 ? values[1] : values[0],
            values.size() > 2 ? values[2] : 1};
}

// Only copies the three numbers; their order and sign are not looked at here. The finished setup
// goes through Check later.
void ReadPatterns(const std::string& text, ormasto::CapacitySetup& setup) {
    const WholeRange range = ReadWholeRange("patterns", text);
    setup.PatternsFrom = range.From;
    setup.PatternsTo = range.To;
    setup.PatternsStep = range.Step;
}

/* The sub-commands, the first argument where it is one of them; without, capacity. */
enum class Command { Capacity, Phase };

// nullopt means that the word is no sub-command, and main then leaves it among the arguments.
// "basin" is not listed because main branches off to BasinCommand before it calls this.
std::optional<Command> ReadCommand(const QString& argument) {
    if (argument == u"capacity")
        return Command::Capacity;
    if (argument == u"phase")
        return Command::Phase;
    return std::nullopt;
}

// The comparison is exact, so "Sync" or an empty value is refused too.
ormasto::UpdateMode ReadUpdate(const QCommandLineParser& parser) {
    const QString mode = parser.value("update");
    if (mode == u"async")
        return ormasto::UpdateMode::Async;
    if (mode == u"sync")
        return ormasto::UpdateMode::Sync;
    throw BadArgument("--update: \"" + mode.toStdString() + "\" ist weder async noch sync.");
}

double ReadTemperature(const std::string& text) {
    const auto value = Number<double>(text);
    if (!value)
        throw BadArgument("--temperature: " + NotANumber<double>(text));
    // from_chars also reads "inf" and "nan" as doubles, so a successful parse is not enough. The
    // test is written as a negated condition around isfinite, which turns both away along with
    // negative values.
    if (!(std::isfinite(*value) && *value >= 0))
        throw BadArgument("--temperature: die Temperatur muss eine Zahl von mindestens 0 sein.");
    return *value;
}

/* VON[:BIS[:SCHRITT]] of temperatures; FROM:TO takes the step 0.1, and a single T stands for
   T:T. */
void ReadTemperatures(const std::string& text, ormasto::PhaseSetup& setup) {
    std::vector<std::string> parts{""};
    for (const char c : text)
        if (c == ':')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    if (parts.size() > 3)
        throw BadArgument("--temperature: \"" + text + "\" hat nicht die Form VON:BIS:SCHRITT.");
    // Each part goes through ReadTemperature, the step included, so an empty part as in "0::0.5"
    // or a negative step ends in its message. "0:1" becomes 0 to 1 in steps of 0.1, "0.5" becomes
    // 0.5 to 0.5.
    std::vector<double> values;
    for (const std::string& part : parts)
        values.push_back(ReadTemperature(part));
    setup.TemperatureFrom = values[0];
    setup.TemperatureTo = values.size() > 1 ? values[1] : values[0];
    setup.TemperatureStep = values.size() > 2 ? values[2] : 0.1;
}

// Reads the options that capacity and phase share. --temperature is left to the callers, since it
// is a single value for one and a range for the other. The result is unchecked until the caller
// runs Check on it.
ormasto::CapacitySetup ReadSetup(const QCommandLineParser& parser) {
    // main has already removed a known sub-command, so whatever is left here is a mistyped command
    // or a stray word.
    if (!parser.positionalArguments().isEmpty())
        throw BadArgument("unerwartetes Argument \"" +
                          parser.positionalArguments().first().toStdString() + "\".");
    ormasto::CapacitySetup setup;
    if (parser.isSet("columns"))
        setup.Columns = Read<int>(parser, "columns");
    if (parser.isSet("rows"))
        setup.Rows = Read<int>(parser, "rows");
    if (parser.isSet("patterns"))
        ReadPatterns(parser.value("patterns").toStdString(), setup);
    if (parser.isSet("noise")) {
        const double noise = Read<double>(parser, "noise");
        // Written as a negation so that "nan" is refused as well: both comparisons are false for
        // it.
        if (!(noise >= 0 && noise <= 1))
            throw BadArgument("--noise: der Anteil muss zwischen 0 und 1 liegen.");
        // The option is a fraction and the setup holds percent: 0.25 becomes 25.
        setup.NoisePercent = noise * 100;
    }
    if (parser.isSet("trials"))
        setup.Trials = Read<int>(parser, "trials");
    if (parser.isSet("step-factor")) {
        setup.StepFactor = Read<int>(parser, "step-factor");
        if (setup.StepFactor < 0)
            throw BadArgument("--step-factor: der Faktor darf nicht negativ sein.");
    }
    // Without --seed the clock supplies one, and it is stored in the setup like a given one. The
    // caller can therefore print it, and passing it back as --seed repeats the table.
    setup.Seed = parser.isSet("seed") ? Read<std::uint64_t>(parser, "seed")
                                      : ormasto::SeededRandom::FromClock().Seed();
    if (parser.isSet("threads"))
        setup.Threads = Read<int>(parser, "threads");
    // Repeated --rule options are appended in the order of the command line. Without any, Rules
    // stays as the setup initialises it.
    for (const QString& code : parser.values("rule")) {
        try {
            setup.Rules.push_back(ormasto::ReadRuleCode(code.toStdString()));
        } catch (const std::invalid_argument& error) {
            // ReadRuleCode knows nothing of the command line, so the option's name is put in front
            // of its message here.
            throw BadArgument(std::string("--rule: ") + error.what());
        }
    }
    if (parser.isSet("update"))
        setup.Update = ReadUpdate(parser);
    return setup;
}

// Turns the lab's complaint about a setup into a BadArgument, so that main handles it like an
// unreadable option. CheckSetup is picked by the type of the setup, for capacity and phase alike.
template <class Setup> void Check(const Setup& setup) {
    try {
        ormasto::CheckSetup(setup);
    } catch (const std::invalid_argument& error) {
        throw BadArgument(error.what());
    }
}

ormasto::CapacitySetup ReadCapacity(const QCommandLineParser& parser) {
    ormasto::CapacitySetup setup = ReadSetup(parser);
    if (parser.isSet("temperature"))
        setup.Temperature = ReadTemperature(parser.value("temperature").toStdString());
    // Has to come after the temperature is set, so that the setup is judged as a whole, for
    // instance together with --update.
    Check(setup);
    return setup;
}

ormasto::PhaseSetup ReadPhase(const QCommandLineParser& parser) {
    ormasto::PhaseSetup setup;
    setup.Capacity = ReadSetup(parser);
    // Without --temperature the diagram covers the single temperature 0. ReadTemperatures
    // overwrites both ends when the option is given, so this line must stay before it.
    setup.TemperatureFrom = setup.TemperatureTo = 0;
    if (parser.isSet("temperature"))
        ReadTemperatures(parser.value("temperature").toStdString(), setup);
    Check(setup);
    return setup;
}

/* The basin's distances, as ReadWholeRange reads them. */
void ReadDistances(const std::string& text, ormasto::BasinSetup& setup) {
    const WholeRange range = ReadWholeRange("distances", text);
    setup.DistanceFrom = range.From;
    setup.DistanceTo = range.To;
    setup.DistanceStep = range.Step;
}

// Works like ReadSetup, but on the options that AddBasinOptions registers; --noise and --update,
// which ReadSetup asks for, are not among them. It does not call Check: BasinCommand also catches
// the std::invalid_argument that may come out of RunBasin.
ormasto::BasinSetup ReadBasinSetup(const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty())
        throw BadArgument("unerwartetes Argument \"" +
                          parser.positionalArguments().first().toStdString() + "\".");
    ormasto::BasinSetup setup;
    if (parser.isSet("columns"))
        setup.Columns = Read<int>(parser, "columns");
    if (parser.isSet("rows"))
        setup.Rows = Read<int>(parser, "rows");
    if (parser.isSet("patterns"))
        setup.Patterns = Read<int>(parser, "patterns");
    if (parser.isSet("distances"))
        ReadDistances(parser.value("distances").toStdString(), setup);
    if (parser.isSet("trials"))
        setup.Trials = Read<int>(parser, "trials");
    if (parser.isSet("step-factor")) {
        setup.StepFactor = Read<int>(parser, "step-factor");
        if (setup.StepFactor < 0)
            throw BadArgument("--step-factor: der Faktor darf nicht negativ sein.");
    }
    setup.Seed = parser.isSet("seed") ? Read<std::uint64_t>(parser, "seed")
                                      : ormasto::SeededRandom::FromClock().Seed();
    if (parser.isSet("threads"))
        setup.Threads = Read<int>(parser, "threads");
    // The parser accepts any option several times, so a second --rule is refused here instead of
    // being dropped silently.
    const QStringList rules = parser.values("rule");
    if (rules.size() > 1)
        throw BadArgument("--rule: basin nimmt nur eine Regel.");
    if (!rules.isEmpty()) {
        try {
            setup.Rule = ormasto::ReadRuleCode(rules.first().toStdString());
        } catch (const std::invalid_argument& error) {
            throw BadArgument(std::string("--rule: ") + error.what());
        }
    }
    return setup;
}

/* Why the parser refused the arguments, in German whether or not Qt's translations are
   installed. Without an unknown option it is a value given to an option that takes none, or a
   value missing after the last argument. */
std::string ParseError(const QCommandLineParser& parser, const QStringList& arguments) {
    // Qt gives the names without their dashes, so these are put back by length: "x" is shown as
    // "-x", "foo" as "--foo".
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().first();
        return "unbekannte Option \"" + std::string(name.size() > 1 ? "--" : "-") +
               name.toStdString() + "\".";
    }
    // mid(1) skips the program's name. "--help=5" is cut at the equals sign to "--help", which is
    // in the list of options without a value.
    for (const QString& argument : arguments.mid(1)) {
        const QString name = argument.section(u'=', 0, 0);
        if (argument.contains(u'=') &&
            QStringList{"-h", "--help", "--help-all", "-v", "--version"}.contains(name))
            return name.toStdString() + ": diese Option nimmt keinen Wert.";
    }
    // An option that takes a value and stands last has nothing after it, as in "--trials". With
    // the program's name alone, last is empty and Qt's own text is the fallback.
    const QString last = arguments.size() > 1 ? arguments.last() : QString();
    if (last.startsWith(u'-'))
        return last.toStdString() + ": es fehlt der Wert.";
    return parser.errorText().toStdString();
}

void AddOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        "Kapazitätsexperiment eines Hopfield-Netzes: für jede Musterzahl P lernt jeder Versuch "
        "P Zufallsmuster, stört Muster 0 und lässt das Netz laufen, bis es stabil ist (höchstens "
        "Schrittfaktor mal N Schritte). Ausgabe als CSV: P, P/N, mittlere Überlappung mit "
        "Muster 0, Anteil perfekter Erinnerungen, mittlere Zahl der Schritte. Mit --rule lernt "
        "jede Regel dieselben Versuche (dieselben Muster, Störungen und Schritte), je Regel ein "
        "Block von Zeilen, und die letzte Spalte rule nennt die Regel. Derselbe Startwert ergibt "
        "dieselbe Tabelle, mit jeder Zahl von Threads und auf jedem Rechner.\n\n"
        "Aufruf: ormasto-experiment [capacity|phase] [Optionen]. capacity (ohne Angabe): das "
        "Kapazitätsexperiment. phase: das Phasendiagramm, für jede Temperatur T von "
        "--temperature VON:BIS:SCHRITT dieselben Versuche, je T und P eine Zeile: P, P/N, T, "
        "mittlere Überlappung mit Muster 0.");
    parser.addHelpOption();
    parser.addVersionOption();
    // These names are the ones the readers ask for, so renaming one means changing both places.
    // The defaults in brackets are only text: the values come from the setup structs or the
    // readers, such as the step 0.1 in ReadTemperatures, and have to be kept equal by hand.
    parser.addOptions({
        {"columns", "Spalten des Gitters (20).", "X"},
        {"rows", "Zeilen des Gitters (20).", "Y"},
        {"patterns", "Musterzahlen von VON bis BIS in Schritten von SCHRITT (1:100:1).",
         "VON[:BIS[:SCHRITT]]"},
        {"noise", "Anteil der umgeschalteten Neuronen, 0 bis 1 (0.1).", "ANTEIL"},
        {"trials", "Versuche je Musterzahl (50).", "N"},
        {"step-factor", "höchstens so viele Schritte je Neuron (10).", "F"},
        {"seed", "Startwert der Zufallszahlen (sonst aus der Uhr, auf stderr gemeldet).", "S"},
        {"threads", "Threads, 0 für alle Kerne (0).", "N"},
        {"rule",
         "Lernregel, wiederholbar: hebb, pseudoinverse, storkey, dense:N (dichtes Gedächtnis, "
         "Polynom vom Grad N = 2 bis 10) oder exp[:BETA] (exponentiell, Schärfe BETA > 0, "
         "sonst die Zahl der Neuronen). Ohne: Hebb, ohne Spalte rule.",
         "REGEL"},
        {"temperature",
         "Temperatur T >= 0 der Glauber-Dynamik, bei T > 0 genau Schrittfaktor mal N Schritte "
         "(0); bei phase VON[:BIS[:SCHRITT]] (0, Schritt 0.1).",
         "T"},
        {"update",
         "async: ein Neuron nach dem anderen; sync: alle zugleich, nur bei T = 0 (async).",
         "MODUS"},
    });
}

void AddBasinOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        "Einzugsbereich eines Musters: jeder Versuch lernt P Zufallsmuster, schaltet in Muster 0 "
        "genau r verschiedene Neuronen um und lässt das Netz laufen, bis es stabil ist "
        "(höchstens Schrittfaktor mal N Schritte). Ausgabe als CSV je Abstand r: r, r/N, Anteil "
        "der Versuche, die genau zu Muster 0 zurückkehren, mittlere Überlappung mit Muster 0. "
        "Auf stderr der Einzugsradius: das größte r, bis zu dem der Anteil mindestens 0,9 "
        "bleibt, -1 schon beim kleinsten Abstand darunter. Derselbe Startwert ergibt dieselbe "
        "Tabelle, mit jeder Zahl von Threads und auf jedem Rechner.");
    // No version option is added here, so "basin --version" is refused as an unknown option.
    parser.addHelpOption();
    parser.addOptions({
        {"columns", "Spalten des Gitters (20).", "X"},
        {"rows", "Zeilen des Gitters (20).", "Y"},
        {"patterns", "Zahl der Muster P (1).", "P"},
        {"distances", "Abstände von VON bis BIS in Schritten von SCHRITT (0:0:1).",
         "VON[:BIS[:SCHRITT]]"},
        {"trials", "Versuche je Abstand (50).", "N"},
        {"step-factor", "höchstens so viele Schritte je Neuron (10).", "F"},
        {"seed", "Startwert der Zufallszahlen (sonst aus der Uhr, auf stderr gemeldet).", "S"},
        {"threads", "Threads, 0 für alle Kerne (0).", "N"},
        {"rule", "Lernregel: hebb, pseudoinverse, storkey, dense:N oder exp[:BETA] (hebb).",
         "REGEL"},
    });
}

/* `ormasto-experiment basin ...`: the arguments without the word "basin". */
int BasinCommand(QStringList arguments) {
    // Requires "basin" at index 1, which main has checked. The program's name stays at index 0,
    // because the parser skips the first entry.
    arguments.removeAt(1);
    QCommandLineParser parser;
    AddBasinOptions(parser);
    const auto refuse = [](const std::string& why) {
        std::fprintf(stderr,
                     "ormasto-experiment basin: %s\nHilfe: ormasto-experiment basin --help\n",
                     why.c_str());
        return BadArguments;
    };
    if (!parser.parse(arguments))
        return refuse(ParseError(parser, arguments));
    // parse() only records --help, whereas process() would act on it. showHelp prints the text and
    // ends the program, so nothing after it runs.
    if (parser.isSet("help"))
        parser.showHelp(0);
    ormasto::BasinSetup setup;
    ormasto::BasinResult result;
    try {
        setup = ReadBasinSetup(parser);
        // The whole result is computed before anything is printed, unlike the other two commands,
        // which write row by row.
        result = ormasto::RunBasin(setup);
    } catch (const BadArgument& error) {
        return refuse(error.what());
    } catch (const std::invalid_argument& error) {
        return refuse(error.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "ormasto-experiment: nicht genug Speicher für die Netze.\n");
        return Failure;
    }
    // A reader that went away makes the write fail with EPIPE instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string table = ormasto::BasinCsv(result.Rows);
    // Output is buffered, so a write error may show only at fflush; both are tested. errno is then
    // read at once, before another call can change it, and EPIPE is passed over because the reader
    // simply stopped reading.
    if ((std::fwrite(table.data(), 1, table.size(), stdout) != table.size() ||
         std::fflush(stdout) != 0) &&
        errno != EPIPE) {
        std::fprintf(stderr, "ormasto-experiment: die Tabelle ließ sich nicht schreiben.\n");
        return Failure;
    }
    if (!parser.isSet("seed"))
        std::fprintf(stderr, "Startwert: %llu\n", static_cast<unsigned long long>(setup.Seed));
    std::fprintf(stderr, "Einzugsradius: %d\n", result.Radius);
    return 0;
}

/* Tells `stop` when the reader of standard output has gone, as `head` does after its lines,
   so that the run ends without waiting for its next row. */
class ReaderWatch {
public:
    // No events are requested, since poll reports POLLERR and POLLHUP regardless. The timeout of
    // 100 ms lets the thread look at its stop token about ten times a second, which bounds how
    // long the destructor waits. A failed or interrupted poll just goes round again; any reported
    // event ends the watch.
    explicit ReaderWatch(std::atomic<bool>& stop)
        : Watcher([&stop, this](std::stop_token done) {
              pollfd out{STDOUT_FILENO, 0, 0};
              while (!done.stop_requested()) {
                  if (poll(&out, 1, 100) > 0) {
                      if (out.revents & (POLLERR | POLLHUP)) {
                          Gone = true;
                          stop = true;
                      }
                      return;
                  }
              }
          }) {}

    bool ReaderGone() const { return Gone; }

private:
    // Must be declared before Watcher: it is then initialised before the thread starts to use it,
    // and destroyed only after the jthread's destructor has requested the stop and joined.
    std::atomic<bool> Gone{false};
    std::jthread Watcher;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("ormasto-experiment");
    QCoreApplication::setApplicationVersion(ORMASTO_VERSION);
    // The parser's own texts (the help's headings, its errors) in German where Qt has them.
    QTranslator translator;
    // Where the translation is missing the parser's texts stay in English. installTranslator takes
    // no ownership, so the translator lives in main until the end.
    if (translator.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
    // Decided first because basin has its own options and would be refused by the parser set up
    // below.
    if (QCoreApplication::arguments().size() > 1 && QCoreApplication::arguments()[1] == "basin")
        return BasinCommand(QCoreApplication::arguments());
    QStringList arguments = QCoreApplication::arguments();
    Command command = Command::Capacity;
    // The command counts only as the first argument. A word that is no command is left in place,
    // and ReadSetup later reports it as an unexpected argument.
    if (arguments.size() > 1)
        if (const auto named = ReadCommand(arguments[1])) {
            command = *named;
            arguments.removeAt(1);
        }
    QCommandLineParser parser;
    AddOptions(parser);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "ormasto-experiment: %s\nHilfe: ormasto-experiment --help\n",
                     ParseError(parser, arguments).c_str());
        return BadArguments;
    }
    // Help and version are answered before the other values are read, so "--trials x --help" still
    // prints the help. Both calls end the program.
    if (parser.isSet("help"))
        parser.showHelp(0);
    if (parser.isSet("version"))
        parser.showVersion();

    ormasto::CapacitySetup setup;
    ormasto::PhaseSetup phase;
    try {
        if (command == Command::Phase) {
            phase = ReadPhase(parser);
            // The copy lets the seed report below serve both commands; the phase run itself uses
            // phase.
            setup = phase.Capacity;
        } else {
            setup = ReadCapacity(parser);
        }
    } catch (const BadArgument& error) {
        std::fprintf(stderr, "ormasto-experiment: %s\nHilfe: ormasto-experiment --help\n",
                     error.what());
        return BadArguments;
    }
    // Printed before the run, so that the seed is known even if the run is broken off.
    if (!parser.isSet("seed"))
        std::fprintf(stderr, "Startwert: %llu\n", static_cast<unsigned long long>(setup.Seed));

    // A reader that went away makes a write fail with EPIPE instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Set by write below and by the thread of ReaderWatch, and handed to the run as its cancel
    // flag; being shared between threads, it has to be atomic.
    std::atomic<bool> stop{false};
    bool readerGone = false;
    bool writeFailed = false;
    // Each row as soon as it is known, so that a run that is stopped keeps the rows it made.
    const auto write = [&](const std::string& text) {
        // After the first failure no more is written, so rows that still arrive while the run
        // winds down cannot overwrite the recorded cause.
        if (readerGone || writeFailed)
            return;
        // The flush after each text sends the row out at once and brings a write error to light
        // now. errno then separates a departed reader from a real failure, and either one cancels
        // the run.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0) {
            (errno == EPIPE ? readerGone : writeFailed) = true;
            stop = true;
        }
    };
    // Progress is shown only on a terminal; a stderr sent to a file would otherwise fill with
    // carriage returns.
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const auto progress = [](std::int64_t done, std::int64_t total) {
        std::fprintf(stderr, "\rVersuche: %lld von %lld", static_cast<long long>(done),
                     static_cast<long long>(total));
        std::fflush(stderr);
    };
    try {
        // Lives only as long as this block: leaving it, also through an exception, stops and joins
        // the watching thread while stop still exists.
        const ReaderWatch watch(stop);
        if (command == Command::Phase) {
            // With no rows PhaseCsv yields just the heading. RowDone below renders heading and row
            // together and cuts off this length, which works because the same setup gives the same
            // heading.
            const std::string header = ormasto::PhaseCsv({}, phase);
            write(header);
            ormasto::PhaseControl control;
            control.Cancel = &stop;
            control.RowDone = [&](const ormasto::PhaseRow& row) {
                write(ormasto::PhaseCsv({row}, phase).substr(header.size()));
            };
            if (terminal)
                control.Progress = progress;
            ormasto::RunPhase(phase, control);
        } else {
            // Same scheme as for phase: the heading goes out first, then each row without it.
            const std::string header = ormasto::CapacityCsv({}, setup);
            write(header);
            ormasto::CapacityControl control;
            control.Cancel = &stop;
            control.RowDone = [&](const ormasto::CapacityRow& row) {
                write(ormasto::CapacityCsv({row}, setup).substr(header.size()));
            };
            if (terminal)
                control.Progress = progress;
            ormasto::RunCapacity(setup, control);
        }
        // Read before watch is destroyed. The watcher may have seen the reader leave when no write
        // failed, for instance between two rows.
        readerGone = readerGone || watch.ReaderGone();
    } catch (const std::bad_alloc&) {
        if (terminal)
            std::fputc('\n', stderr);
        std::fprintf(stderr, "ormasto-experiment: nicht genug Speicher für die Netze.\n");
        return Failure;
    }
    // Ends the progress line, which is rewritten in place with a carriage return and has no
    // newline of its own.
    if (terminal)
        std::fputc('\n', stderr);
    // Once the reader has gone, a failed write is no error worth reporting, and the program ends
    // with 0.
    if (writeFailed && !readerGone) {
        std::fprintf(stderr, "ormasto-experiment: die Tabelle ließ sich nicht schreiben.\n");
        return Failure;
    }
    return 0;
}
