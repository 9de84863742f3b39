// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <string_view>

namespace ormasto {

// Interprets the program's arguments in two stages. AsksOnlyForText looks for the exact spellings
// of the help and version options in the raw arguments and needs no Qt object, so it can run
// before one exists. ReadCommandLine then parses the full list and puts the outcome into a
// CommandLine, printing nothing and ending nothing itself.
bool AsksOnlyForText(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            return false; // only file names follow
        for (const std::string_view text : {"-h", "--help", "-v", "--version"})
            if (argument == text)
                return true;
    }
    return false;
}

CommandLine ReadCommandLine(const QStringList& arguments) {
    QCoreApplication::setApplicationVersion(QStringLiteral(ORMASTO_VERSION));
    QCommandLineParser parser;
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

    CommandLine line;
    // Fills the shared result and returns a copy of it, so each error path is a single return with
    // status 2 and the usage line.
    const auto bad = [&](const QString& error) {
        line.ExitCode = 2;
        line.Text = error + QLatin1Char('\n') +
                    QStringLiteral("Aufruf: ormasto [--help] [--version] [datei]\n");
        return line;
    };
    // parse() only reports errors, whereas process() would print them and end the program itself.
    if (!parser.parse(arguments))
        return bad(parser.errorText());
    // Help comes before version, and both before the count of files: "--help a b" shows the help
    // with status 0. An unknown option has already failed above, even next to --help.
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
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return bad(QStringLiteral("Es kann nur eine Netzdatei geöffnet werden."));
    // value(0) gives an empty string when no file was named.
    line.NetFile = files.value(0);
    return line;
}

} // namespace ormasto
