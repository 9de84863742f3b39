// SPDX-License-Identifier: GPL-3.0-or-later
#include "Samples.h"
#include "model/Netz.h"
#include "storage/AtomicFile.h"
#include "storage/NetFileIO.h"
#include "tests/support/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ormasto {
namespace {

// Saves and opens network files under conditions that fail, and compares the exact message thrown
// and the bytes left on disk. The save tests start from a small file whose contents are kept in
// memory, so that an overwritten or damaged file shows as a difference. Limits and user changes
// that a process can't take back run in a forked child, which hands its message to the parent
// through a pipe. The last tests do the same with a cap on address space, to bound what reading a
// long line may take. Contents gives an empty array for a file that can't be opened, so emptiness
// can mean failure.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT macros need a function returning void, and they leave only this helper: the calling
// test runs on after a failure here, which is still recorded.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/* The message of the StorageError that `action` throws, or "" when it throws none. */
std::string MessageOf(const std::function<void()>& action) {
    // Only StorageError is turned into text. An exception of another type passes through to the
    // caller and isn't mistaken for an expected refusal.
    try {
        action();
    } catch (const StorageError& error) {
        return error.what();
    }
    return "";
}

/* Runs `action` in a child process after `prepare`, and returns the message it threw, so that
   a limit or a lost privilege stays with the child. */
std::string MessageInChild(const std::function<void()>& prepare,
                           const std::function<void()>& action) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    // The child gets a copy of the test's memory, so both lambdas can use the fixture by
    // reference, but what they change in it isn't seen by the parent.
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipe[0]);
        // The limit or the new user has to be in force before the action starts; both last until
        // the child ends.
        prepare();
        const std::string message = MessageOf(action);
        const ssize_t written = ::write(pipe[1], message.data(), message.size());
        // Ending by _exit skips destructors and exit handlers. If the child returned instead, its
        // copy of the fixture would remove the temporary folder the parent still needs, and the
        // remaining tests would run twice. A short write to the pipe gives status 1.
        _exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    ::close(pipe[1]);
    // Reading goes on until the end of the pipe, which comes only once no process holds the
    // writing end; this is why the parent closed its own copy first. Reading comes before waiting,
    // since a child with a message larger than the pipe holds would block in its write while the
    // parent waited for it.
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that was killed by a signal, or that left early because its preparation failed
    // (status 2 or 3 in the tests below), fails here even if the empty message is the expected
    // one.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return message;
}

/* A folder with an earlier network file in it. */
class SaveFailure : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath("netz.ormasto");
        SaveNet(path, Net(2, 2), 50);
        earlier = Contents(path);
        // Without this check a failed first save would go unnoticed: the later comparisons would
        // find two empty arrays equal.
        ASSERT_FALSE(earlier.isEmpty());
    }

    QTemporaryDir folder;
    QString path;
    QByteArray earlier;
    // Much larger than the 2 x 2 network saved in SetUp, so even a partial overwrite of the
    // earlier file changes its contents.
    Net other = Net(30, 30);
};

TEST_F(SaveFailure, FolderOfThatName) {
    const QString target = folder.filePath("ordner.ormasto");
    ASSERT_TRUE(QDir(folder.path()).mkdir("ordner.ormasto"));
    // A file inside makes the folder's survival visible: its contents are read again after the
    // refused save. The message has no sentence on an earlier file here, as the name belongs to a
    // folder.
    Write(target + "/darin", "bleibt");
    EXPECT_EQ(MessageOf([&] { SaveNet(target, other, 50); }),
              "Die Datei „ordner.ormasto“ wurde nicht gespeichert: Dort ist schon ein Ordner "
              "dieses Namens.");
    EXPECT_EQ(Contents(target + "/darin"), "bleibt");
}

TEST_F(SaveFailure, UnwritableFolderKeepsTheEarlierFile) {
    // The folder is left to others for reading only; a user without rights of their own there
    // (nobody, where the tests run as root) tries to save.
    ASSERT_EQ(::chmod(folder.path().toLocal8Bit().constData(), 0555), 0);
    const std::string message = MessageInChild(
        [] {
            // Root may write whatever the mode bits say, so the child gives that up first. The
            // group goes before the user, because after setuid the process would no longer have
            // the right to change its group.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(2);
        },
        [&] { SaveNet(path, other, 50); });
    ::chmod(folder.path().toLocal8Bit().constData(), 0700);
    EXPECT_EQ(message, "Die Datei „netz.ormasto“ wurde nicht gespeichert: Keine Berechtigung, "
                       "im Ordner „" +
                           folder.path().toStdString() +
                           "“ zu schreiben. Die frühere Datei dieses Namens ist unverändert.");
    // The parent restored the folder's mode before this, which the removal of the temporary folder
    // needs as well.
    EXPECT_EQ(Contents(path), earlier);
}

TEST_F(SaveFailure, WriteBreakingOffKeepsTheEarlierFile) {
    // A limit on the size of files written stands in for a full disk.
    const std::string message = MessageInChild(
        [] {
            // Going past the limit raises SIGXFSZ, which by default kills the process. Ignored, it
            // lets the write fail with an error that SaveNet can report.
            std::signal(SIGXFSZ, SIG_IGN);
            // With 10241 bytes to write, the file is cut off at 4096, the count the message must
            // name. The limit holds for regular files and not for the pipe, so the message still
            // reaches the parent.
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
        },
        [&] { SaveNet(path, Net(100, 100), 50); });
    EXPECT_EQ(message, "Die Datei „netz.ormasto“ wurde nicht gespeichert: Das Schreiben brach "
                       "nach 4096 von 10241 Bytes ab; ist der Datenträger voll? Die frühere "
                       "Datei dieses Namens ist unverändert.");
    EXPECT_EQ(Contents(path), earlier);
    // One name must be listed, as before the attempt; a partial file left under another plain name
    // would show up here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"netz.ormasto"});
}

TEST_F(SaveFailure, AnyFileWrittenAtomicallyKeepsTheEarlierOneWhenTheWriteBreaksOff) {
    // The writer of every file the program saves: a table or a picture as much as a network.
    const std::string table(10000, 'x');
    // The third argument opens the message, so the same failure reads "Die Tabelle" here and "Die
    // Datei" for a network. The counts follow the text: 4096 of its 10000 bytes.
    const std::string message = MessageInChild(
        [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
        },
        [&] { WriteFileAtomically(path, table, "Die Tabelle"); });
    EXPECT_EQ(message, "Die Tabelle „netz.ormasto“ wurde nicht gespeichert: Das Schreiben brach "
                       "nach 4096 von 10000 Bytes ab; ist der Datenträger voll? Die frühere "
                       "Datei dieses Namens ist unverändert.");
    EXPECT_EQ(Contents(path), earlier);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"netz.ormasto"});

    // The other side of the same function: without a limit, and with no earlier file of that name,
    // the bytes arrive unchanged.
    const QString fresh = folder.filePath("neu.csv");
    WriteFileAtomically(fresh, "a;b\n");
    EXPECT_EQ(Contents(fresh), "a;b\n");
}

TEST_F(SaveFailure, StatesBeyondPlusAndMinusOne) {
    Net net(3, 2);
    // Neurons are numbered row by row from 0, so x = 1, y = 1 in a grid 3 wide is 1 * 3 + 1 = 4,
    // the number in the messages.
    net.SetNeuron(1, 1, 5);
    EXPECT_EQ(MessageOf([&] { SaveNet(path, net, 50); }),
              "Die Datei „netz.ormasto“ wurde nicht gespeichert: Das Netz lässt sich nicht "
              "speichern: Im Zustand hat Neuron 4 (x = 1, y = 1) den Wert 5; eine Netzdatei hält "
              "nur die Zustände +1 und -1. Die frühere Datei dieses Namens ist unverändert.");
    net.InitPatterns(2);
    // Storing copies the state with its 5 into pattern 1, and learning then takes the patterns
    // over. Setting the neuron back to 1 cleans the state alone, so the complaint moves on to the
    // pattern held.
    net.StorePattern(1);
    net.LearnWeights();
    net.SetNeuron(1, 1, 1);
    EXPECT_NE(MessageOf([&] {
                  SaveNet(path, net, 50);
              }).find("In Muster 1 hat Neuron 4 (x = 1, y = 1) den Wert 5;"),
              std::string::npos);
    // Initialising again empties the patterns held but not those the weights were learned from, so
    // the 5 is now found in the last of the three places.
    net.InitPatterns(2);
    EXPECT_NE(MessageOf([&] {
                  SaveNet(path, net, 50);
              }).find("Im Muster 1, aus dem die Gewichte gelernt sind, hat Neuron 4"),
              std::string::npos);
    EXPECT_EQ(Contents(path), earlier);
}

TEST_F(SaveFailure, FileTooLargeToOpenAgainIsNotWritten) {
    // The size is measured on a probe file under another name, which leaves the earlier file at
    // `path` as it was for the comparison after the refusal.
    const std::string text = [&] {
        SaveNet(folder.filePath("probe.ormasto"), other, 50);
        return Contents(folder.filePath("probe.ormasto")).toStdString();
    }();
    // One byte less than needed is refused and exactly the size is accepted, so the limit itself
    // is still allowed.
    const std::uint64_t largest = text.size() - 1;
    EXPECT_EQ(MessageOf([&] { SaveNet(path, other, 50, largest); }),
              "Die Datei „netz.ormasto“ wurde nicht gespeichert: Sie hätte " +
                  std::to_string(text.size()) + " Bytes, eine Netzdatei höchstens " +
                  std::to_string(largest) +
                  "; so groß ließe sie sich nicht wieder öffnen. Die frühere Datei dieses "
                  "Namens ist unverändert.");
    EXPECT_EQ(Contents(path), earlier);
    EXPECT_EQ(MessageOf([&] { SaveNet(path, other, 50, text.size()); }), "");
    EXPECT_EQ(Contents(path).toStdString(), text);
}

class Open : public ::testing::Test {
protected:
    std::string Message(const QString& name, std::uint64_t largest = LargestNetFile) {
        // The opened network is dropped at once; only the message counts, and it is empty when the
        // file opens.
        return MessageOf([&] { OpenNet(folder.filePath(name), WindowLimits, largest); });
    }

    QTemporaryDir folder;
};

TEST_F(Open, FilesThatCannotBeRead) {
    EXPECT_EQ(Message("fehlt.ormasto"),
              "Die Datei „fehlt.ormasto“ lässt sich nicht öffnen: Es gibt sie nicht.");
    ASSERT_TRUE(QDir(folder.path()).mkdir("ordner.ormasto"));
    EXPECT_EQ(Message("ordner.ormasto"),
              "Die Datei „ordner.ormasto“ lässt sich nicht öffnen: Das ist ein Ordner.");
    // Opening a pipe for reading normally blocks until someone writes to it, so the kind of file
    // has to be found out before an ordinary open.
    ASSERT_EQ(::mkfifo(folder.filePath("rohr.ormasto").toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(Message("rohr.ormasto"),
              "Die Datei „rohr.ormasto“ lässt sich nicht öffnen: Das ist keine gewöhnliche Datei.");
}

TEST_F(Open, OversizedFileIsNotRead) {
    const QByteArray text(SmallText);
    Write(folder.filePath("netz.ormasto"), text);
    // The limit is inclusive: a file one byte over it is refused by its size, while a limit equal
    // to the size lets the same file open.
    EXPECT_EQ(Message("netz.ormasto", text.size() - 1),
              "Die Datei „netz.ormasto“ ist zu groß: Sie hat " + std::to_string(text.size()) +
                  " Bytes, eine Netzdatei höchstens " + std::to_string(text.size() - 1) +
                  ". Nichts davon wurde gelesen.");
    EXPECT_EQ(Message("netz.ormasto", text.size()), "");
}

TEST_F(Open, FileThatGrowsBeyondTheLimitWhileReadIsNotOpened) {
    // A file of the kernel tells the size 0 and holds more, as a file that grew after its size
    // was taken.
    EXPECT_EQ(MessageOf([] { OpenNet("/proc/self/status", WindowLimits, 10); }),
              "Die Datei „status“ ist zu groß: Sie wuchs beim Lesen über 10 Bytes hinaus, so "
              "viele hat eine Netzdatei höchstens. Sie wurde nicht geöffnet.");
}

TEST_F(Open, DamagedFileNamesItsLine) {
    QByteArray text(SmallText);
    // The state's second row is "..#", so its third sign is spoiled; places in the line are
    // counted from 1.
    text.replace("..#", "..x");
    Write(folder.filePath("kaputt.ormasto"), text);
    EXPECT_EQ(Message("kaputt.ormasto"),
              "Die Datei „kaputt.ormasto“ ist beschädigt: Zeile 9: Das Zeichen „x“ an Stelle 3 "
              "ist weder „#“ (aktiv) noch „.“ (inaktiv).");
}

TEST_F(Open, NetworkIsBuiltFromTheFile) {
    Write(folder.filePath("netz.ormasto"), SmallText);
    const OpenedNet opened = OpenNet(folder.filePath("netz.ormasto"), WindowLimits);
    EXPECT_EQ(opened.FieldSize, 20);
    EXPECT_EQ(OpenNetFile(folder.filePath("netz.ormasto"), WindowLimits).CommonThreshold(), 0.5);
    const Net& net = *opened.Network;
    // The state, pattern 0 and the pattern learned from all differ in this sample, so a reader
    // that mixed them up would fail one of these checks.
    EXPECT_EQ(net.StateText(), " 1 -1 -1\r\n -1 -1 1\r\n");
    EXPECT_EQ(net.PatternText(0), " 1 1 -1\r\n -1 -1 -1\r\n");
    EXPECT_EQ(net.GetStepFactor(), 7);
    // Learned from (+1, -1, +1, -1, +1, -1): w(0, 2) = 1/6, w(0, 1) = -1/6.
    EXPECT_EQ(net.GetWeight(0, 2), 1.0 / 6);
    // Read with the indices swapped against the note above, which also checks that the weights are
    // symmetric.
    EXPECT_EQ(net.GetWeight(1, 0), -1.0 / 6);
    EXPECT_EQ(net.LearnedPatternCount(), 1);
}

/* Limits this process to the address space it has now and `extra` bytes more. */
void AllowOnly(std::uint64_t extra) {
    // The kernel gives the size in kB after the seven characters of "VmSize:". A line with 2048
    // becomes 2048 * 1024 = 2097152 bytes; stoull skips the blanks before the number and stops at
    // the unit.
    std::ifstream status("/proc/self/status");
    std::string key;
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:")) {
            const std::uint64_t now = std::stoull(line.substr(7)) * 1024;
            const rlimit limit{now + extra, now + extra};
            if (setrlimit(RLIMIT_AS, &limit) == 0)
                return;
        }
    // Reached when the size isn't found or the limit can't be set. Leaving with 3 fails the check
    // of the child's status, so the test can't pass without a limit.
    _exit(3);
}

/* A network of `columns` x 1 neurons whose threshold line holds `words` times "0 ". */
std::string WithThresholdLine(int columns, int words) {
    std::string text = "Ormasto-Netz 1\nspalten " + std::to_string(columns) +
                       "\nzeilen 1\nfeldgroesse 0\nschrittfaktor 1\nzustand\n" +
                       std::string(static_cast<std::size_t>(columns), '#') +
                       "\nfundamentalmuster 0\nschwellwerte\n";
    text.reserve(text.size() + 2 * static_cast<std::size_t>(words) + 40);
    for (int i = 0; i < words; ++i)
        text += "0 ";
    return text + "\ngewichte gelernt 0\nende\n";
}

struct MemoryCase {
    const char* name;
    int columns;
    int words;
    int allowedTimesTheText; // the memory the reading may take beyond what it has
    std::string message;     // empty where the file is read
};

void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadingInLittleMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(ReadingInLittleMemory, TakesAFewTimesTheTextOrNamesTheFile) {
    if (AddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit";
    const MemoryCase& c = GetParam();
    // Built before the fork, so the text already counts in the size the child measures, and the
    // allowance is left for the reading alone.
    const std::string text = WithThresholdLine(c.columns, c.words);
    const std::string message =
        MessageInChild([&] { AllowOnly(c.allowedTimesTheText * text.size()); },
                       [&] { ReadNetFileText(text, "netz.ormasto", WindowLimits); });
    EXPECT_EQ(message, c.message.empty() ? "" : "Die Datei „netz.ormasto“ " + c.message);
}

// With 1,000,000 columns the text has about 3,000,000 bytes, one for each state and two for each
// threshold, while the thresholds as doubles need 8,000,000. Four times the text is enough for
// them, twice is not. In the middle case 2,000,000 doubles would need 16,000,000 bytes against
// about 4,000,000 allowed, so the surplus numbers have to be counted without being kept.
INSTANTIATE_TEST_SUITE_P(
    Reader, ReadingInLittleMemory,
    ::testing::Values(
        // Four bytes of text give a threshold of eight.
        MemoryCase{"ExpectedThresholds", 1'000'000, 1'000'000, 4, ""},
        MemoryCase{"FarTooManyThresholds", 3, 2'000'000, 1,
                   "ist beschädigt: Zeile 10: Die Zeile hat 2000000 Zahlen, erwartet werden 3 für "
                   "Zeile 1 von 1 der Schwellwerte."},
        MemoryCase{"ThresholdsBeyondTheMemory", 1'000'000, 1'000'000, 2,
                   "beschreibt ein Netz, für das der Speicher nicht reicht: Zeile 9: Beim Lesen "
                   "dieser Zeile reichte der Speicher nicht."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ormasto
