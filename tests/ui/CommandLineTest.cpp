// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace ormasto {
namespace {

// Checks the two functions that read the command line before the program has a window.
// ReadCommandLine gives either a net file or an exit code with a text, and EndsWithoutWindow says
// from the raw arguments whether a text is all that is wanted. Each has its table of cases. The
// fixture at the end works with a real file, because a name that begins with a dash counts as a
// file only where it exists.
struct LineCase {
    const char* Name;
    QStringList Arguments; // after the program's name
    QString NetFile;
    // None lets the program go on; the cases expect 0 after help or version and 2 after a bad
    // line.
    std::optional<int> ExitCode;
    QString TextHolds;
    // GoogleTest finds this by argument lookup and prints the case's name in a failure message
    // instead of its raw bytes.
    friend void PrintTo(const LineCase& c, std::ostream* out) { *out << c.Name; }
};

class ProgramCommandLine : public testing::TestWithParam<LineCase> {};

TEST_P(ProgramCommandLine, GivesTheFileOrEndsTheProgram) {
    const LineCase& c = GetParam();
    const CommandLine line = ReadCommandLine(QStringList{"ormasto"} + c.Arguments);
    EXPECT_EQ(line.NetFile, c.NetFile);
    EXPECT_EQ(line.ExitCode, c.ExitCode);
    EXPECT_TRUE(line.Text.contains(c.TextHolds)) << line.Text.toStdString();
}

// The last argument names each test after its case, so a new row needs a unique name of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Program, ProgramCommandLine,
    testing::Values(LineCase{"Nothing", {}, "", std::nullopt, ""},
                    LineCase{"AFile", {"netz.ormasto"}, "netz.ormasto", std::nullopt, ""},
                    LineCase{
                        "AFileThatLooksLikeAnOption", {"--", "--help"}, "--help", std::nullopt, ""},
                    LineCase{"Help", {"--help"}, "", 0, "datei"},
                    LineCase{"ShortHelp", {"-h"}, "", 0, "Hopfield"},
                    LineCase{"Version", {"--version"}, "", 0, "Ormasto " ORMASTO_VERSION "\n"},
                    LineCase{"TwoFiles", {"a.ormasto", "b.ormasto"}, "", 2, "nur eine Netzdatei"},
                    LineCase{"UnknownOption", {"--unbekannt"}, "", 2, "unbekannt"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TextCase {
    const char* Name;
    std::vector<const char*> Arguments;
    bool OnlyText;
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.Name; }
};

class OnlyText : public testing::TestWithParam<TextCase> {};

TEST_P(OnlyText, IsAskedForByTheHelpTheVersionAndABadLineBeforeFileNames) {
    // No null pointer follows the last entry, unlike in main, so the count alone marks the end.
    std::vector<const char*> argv{"ormasto"};
    argv.insert(argv.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());
    EXPECT_EQ(EndsWithoutWindow(static_cast<int>(argv.size()), argv.data()), GetParam().OnlyText);
}

// In "ToolkitOptions", "offscreen" and "Netz" are values of the options before them. Counted as
// files, they would make three with "netz.ormasto", and the line would be a bad one as in
// "TwoFiles".
INSTANTIATE_TEST_SUITE_P(
    Program, OnlyText,
    testing::Values(TextCase{"Nothing", {}, false}, TextCase{"AFile", {"netz.ormasto"}, false},
                    TextCase{"Help", {"netz.ormasto", "--help"}, true},
                    TextCase{"Version", {"-v"}, true},
                    TextCase{"FileNamedHelp", {"--", "--help"}, false},
                    TextCase{"UnknownOption", {"--bogus"}, true},
                    TextCase{"TwoFiles", {"a.ormasto", "b.ormasto"}, true},
                    TextCase{"ToolkitOptions",
                             {"-platform", "offscreen", "--style=Fusion", "-reverse",
                              "netz.ormasto", "-qwindowtitle", "Netz"},
                             false},
                    TextCase{"ToolkitOptionAndAnUnknownOne", {"-style", "Fusion", "-x"}, true}),
    [](const auto& info) { return std::string(info.param.Name); });

/* In a folder of its own, which holds the file "-netz.ormasto". */
class FileLikeAnOption : public testing::Test {
protected:
    // The folder is changed last, so a failed assertion leaves the process where it was. The file
    // stays empty, as only its existence matters.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("-netz.ormasto")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QDir::setCurrent(folder.path());
    }
    // Runs before the members are destroyed: the process must have left the folder by then,
    // because some systems refuse to remove a current directory. The current folder is shared by
    // the whole process, so later tests depend on this too.
    void TearDown() override { QDir::setCurrent(earlier); }

    // Read while the fixture is constructed, before SetUp changes the folder.
    QString earlier = QDir::currentPath();
    QTemporaryDir folder;
};

TEST_F(FileLikeAnOption, IsOpenedWhereItExists) {
    const CommandLine line = ReadCommandLine({"ormasto", "-netz.ormasto"});
    EXPECT_EQ(line.NetFile, "-netz.ormasto");
    EXPECT_EQ(line.ExitCode, std::nullopt);
    // An existing dashed file still counts as a file, so a second name makes one too many.
    EXPECT_EQ(ReadCommandLine({"ormasto", "-netz.ormasto", "b.ormasto"}).ExitCode, 2);
}

TEST_F(FileLikeAnOption, IsOneUnknownOptionWhereItDoesNotExist) {
    const CommandLine line = ReadCommandLine({"ormasto", "-fehlt.ormasto"});
    EXPECT_EQ(line.ExitCode, 2);
    EXPECT_TRUE(line.Text.contains("'fehlt.ormasto'")) << line.Text.toStdString();
    // Read as joined short options, the name would be reported letter by letter, beginning with
    // 'f'.
    EXPECT_FALSE(line.Text.contains("'f'")) << line.Text.toStdString();
    EXPECT_TRUE(line.Text.contains("Ein Dateiname, der mit „-“ beginnt, steht nach „--“, etwa: "
                                   "ormasto -- -netz.ormasto"))
        << line.Text.toStdString();
}

} // namespace
} // namespace ormasto
