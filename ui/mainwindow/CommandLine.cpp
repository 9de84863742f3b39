// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <string_view>

namespace ormasto {

namespace {

/* The options that QGuiApplication, QApplication and the X11 platform take out of the command
   line, with one dash or two; those of the first list take the next argument as their value. */
constexpr std::array<std::string_view, 16> ToolkitOptionsWithValue = {
    "platform",      "platformpluginpath",
    "platformtheme", "plugin",
    "session",       "qwindowgeometry",
    "geometry",      "qwindowtitle",
    "title",         "qwindowicon",
    "icon",          "display",
    "name",          "style",
    "stylesheet",    "visual"};
// These names are compared with the whole rest of the argument, so "-sync" is dropped while
// "--sync=1" matches nothing here and stays for the program's own parser.
constexpr std::array<std::string_view, 6> ToolkitFlags = {"reverse", "testability", "widgetcount",
                                                          "nograb",  "dograb",      "sync"};

template <std::size_t N>
bool Holds(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

/* The raw arguments without the toolkit's own options, as the application object would leave
   them. */
QStringList WithoutToolkitOptions(int argc, const char* const* argv) {
    // Index 0 is the program's name and is copied unchecked, because the parser later expects it
    // in first place.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        std::string_view argument = argv[i];
        // From "--" on, every argument is copied as it stands, the "--" included, so that a file
        // named "-style" after it is not mistaken for a toolkit option. The inner loop has used up
        // the arguments, hence the break.
        if (i > 0 && argument == "--") {
            for (; i < argc; ++i)
                arguments << QString::fromLocal8Bit(argv[i]);
            break;
        }
        // A lone "-" is too short to be an option and is kept as an ordinary argument.
        if (i > 0 && argument.size() > 1 && argument[0] == '-') {
            std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
            // "--style=fusion" carries its value with it: the part before "=" is "style", so this
            // one argument goes and the next one stays.
            const std::size_t equals = name.find('=');
            if (equals != std::string_view::npos &&
                Holds(ToolkitOptionsWithValue, name.substr(0, equals)))
                continue;
            if (Holds(ToolkitFlags, name))
                continue;
            // With the value in an argument of its own, as in "-style fusion", both are skipped.
            // If the value is missing at the end of the line, i runs past argc and the loop ends.
            if (Holds(ToolkitOptionsWithValue, name)) {
                ++i;
                continue;
            }
        }
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

} // namespace

bool EndsWithoutWindow(int argc, const char* const* argv) {
    // The same reader decides here and for the real start, so the two cannot differ in their
    // rules; the text it builds is dropped here.
    return ReadCommandLine(WithoutToolkitOptions(argc, argv)).ExitCode.has_value();
}

CommandLine ReadCommandLine(const QStringList& arguments) {
    QCoreApplication::setApplicationVersion(QStringLiteral(ORMASTO_VERSION));
    QCommandLineParser parser;
    // "-netz.ormasto" is one unknown option, not eleven letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Ormasto simuliert ein diskretes Hopfield-Netz, dessen Neuronen ein "
                       "Gitter bilden."));
    // Not addHelpOption(): its --help-all promises Qt's own options, which helpText() leaves out.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Zeigt diese Hilfe an."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("datei"),
        QStringLiteral("Eine Ormasto-Netzdatei (*.ormasto), die beim Start geöffnet wird."),
        QStringLiteral("[datei]"));

    // A file whose name begins with "-" is a file where it exists.
    QStringList options;
    QStringList files;
    // The program's name at index 0 goes to the options even if it begins with "-", since the
    // parser skips its first entry.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) {
            // The "--" is passed on with the rest, which makes the parser take what follows as
            // positional arguments without looking for files here.
            options << arguments.mid(i);
            break;
        }
        if (i > 0 && argument.startsWith(u'-') && QFileInfo(argument).isFile())
            files << argument;
        else
            options << argument;
    }

    CommandLine line;
    const auto bad = [&](const QString& error) {
        line.ExitCode = 2;
        line.Text = error + QLatin1Char('\n') +
                    QStringLiteral("Aufruf: ormasto [--help] [--version] [datei]\n");
        return line;
    };
    // parse() only reports an error, where process() would print it and end the program itself.
    if (!parser.parse(options)) {
        // The hint about "--" is added for unknown options alone; an error such as a value given
        // to "--help" gets just the parser's text.
        if (parser.unknownOptionNames().isEmpty())
            return bad(parser.errorText());
        return bad(parser.errorText() + QLatin1Char('\n') +
                   QStringLiteral("Ein Dateiname, der mit „-“ beginnt, steht nach „--“, etwa: "
                                  "ormasto -- -netz.ormasto"));
    }
    // Help comes before the version, and both before the count of files, so "--help a b" prints
    // the help with status 0.
    if (parser.isSet(help)) {
        line.ExitCode = 0;
        line.Text = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.ExitCode = 0;
        line.Text = QCoreApplication::applicationName() + QLatin1Char(' ') +
                    QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return line;
    }
    // Files beginning with "-" that were found above count together with the positional ones, so
    // "-a.ormasto b.ormasto" is refused as two files if the first exists.
    files << parser.positionalArguments();
    if (files.size() > 1)
        return bad(QStringLiteral("Es kann nur eine Netzdatei geöffnet werden."));
    // value(0) gives an empty string for an empty list, which means no file; ExitCode stays unset
    // and the program starts.
    line.NetFile = files.value(0);
    return line;
}

} // namespace ormasto
