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

/* True where the raw arguments of main() ask for the help or the version or are not a command
   line of the program, which then ends without opening a window and so needs no display. Qt's
   own options, which the application object takes out, count as good. Needs no application
   object. */
bool EndsWithoutWindow(int argc, const char* const* argv);

/* Reads the arguments, the program's name first, as the application object leaves them (Qt's
   own options taken out). An argument before "--" that begins with "-" and names an existing
   file is that file. Works without an application object; its German texts need Qt's
   translations installed in one. */
CommandLine ReadCommandLine(const QStringList& arguments);

} // namespace ormasto
