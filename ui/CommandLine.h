// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ormasto {

/* What the program's command line asks for: "ormasto [--help] [--version] [datei]". */
struct CommandLine {
    /* The network file to open at start; empty for none. */
    QString NetFile;
    /* Set where the program is to end at once with this status, after printing Text: 0 after
       the help or the version (on standard output), 2 for a bad command line (on standard
       error). */
    std::optional<int> ExitCode;
    QString Text;
};

/* True where the arguments ask for the help or the version, which the program prints without
   opening a window, so that it needs no display. */
bool AsksOnlyForText(int argc, const char* const* argv);

/* Reads the arguments, the program's name first, as the application object leaves them (Qt's
   own options taken out). Needs the application object. */
CommandLine ReadCommandLine(const QStringList& arguments);

} // namespace ormasto
