// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a network file: writing it, and reading it back with every check that a file
// edited by hand, cut short or not meant for Ormasto at all needs.
#include "storage/NetFile.h"

#include "model/RuleTable.h"
#include "platform/Memory.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <system_error>

namespace ormasto {

namespace {

// The first word of a file's first line. ReadHeader compares it exactly, so a different case or
// spelling makes the file a foreign one.
constexpr std::string_view Magic = "Ormasto-Netz";
constexpr int FirstVersion = 1;
// The highest version ReadHeader accepts; a larger number is reported as a newer file, not as a
// damaged one.
constexpr int LatestVersion = 2;

// The parts of an IEEE 754 double: the sign in bit 63, eleven exponent bits from bit 52 on, and 52
// mantissa bits. With the exponent full, a mantissa other than 0 is a NaN and 0 is infinity.
constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t ExponentBits = std::uint64_t{0x7FF} << 52;
constexpr std::uint64_t MantissaBits = (std::uint64_t{1} << 52) - 1;
// The top mantissa bit, set alone in the NaN that the file writes as plain "nan".
constexpr std::uint64_t QuietBit = std::uint64_t{1} << 51;

/* The sharpness beta written for beta = N, the number of neurons. */
constexpr std::string_view SharpnessOfN = "N";

// Both signs are one byte long, so a grid line has as many bytes as columns; ReadGrid counts on
// that.
constexpr char Active = '#';
constexpr char Inactive = '.';

std::uint64_t PairCount(int n) {
    // In 64 bits, since n * (n - 1) can pass the range of int. Four neurons give 6 pairs, one
    // neuron gives 0.
    const auto u = static_cast<std::uint64_t>(n);
    return u * (u - 1) / 2;
}

} // namespace

// Checks in an order that matters: first the sides, so that NeuronCount cannot overflow (46341 ×
// 46341 is already beyond a 32-bit int), then the array sizes, and last the rule, which counts for
// learned weights alone.
void NetFile::CheckShape() const {
    const NetFile& file = *this;
    // Compares with State, whose own size is tested against N first in the condition below.
    const auto fits = [&](const std::vector<Grid>& grids) {
        return std::all_of(grids.begin(), grids.end(),
                           [&](const Grid& g) { return g.size() == file.State.size(); });
    };
    if (file.X < 1 || file.Y < 1 ||
        static_cast<std::int64_t>(file.X) * file.Y > std::numeric_limits<int>::max())
        throw std::invalid_argument("NetFile: a network has at least one column and one row");
    const auto n = static_cast<std::size_t>(file.NeuronCount());
    if (file.State.size() != n || file.Thresholds.size() != n || !fits(file.Patterns) ||
        !fits(file.LearnedPatterns) ||
        (!file.WeightsLearned && file.Weights.size() != PairCount(file.NeuronCount())))
        throw std::invalid_argument("NetFile: the arrays do not have the network's size");
    // With learned weights, Weights is not looked at, and LearnedPatterns may be empty.
    if (file.WeightsLearned) {
        if (EntryOf(file.Rule).FileWord == nullptr)
            throw std::invalid_argument("NetFile: the rule's weights are explicit weights");
        CheckRule(file.Rule);
    }
}

int NetFile::Version() const {
    // Explicit weights fit version 1, whatever Rule holds; for them it is not read.
    return WeightsLearned ? EntryOf(Rule).FileVersion : FirstVersion;
}

namespace {

void AppendReal(std::string& out, double value) {
    // to_chars need not keep a NaN's payload, so the sign and the payload are taken from the bits.
    if (std::isnan(value)) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        if (bits & SignBit)
            out += '-';
        out += "nan";
        // The payload only where it is not the usual quiet NaN, so that every NaN reads back
        // bit for bit.
        const std::uint64_t mantissa = bits & MantissaBits;
        // A mantissa of 1 is written as nan(0x1), the quiet bit with a 1 as nan(0x8000000000001).
        // At most 13 digits are needed, which the 16 characters hold.
        if (mantissa != QuietBit) {
            char hex[16];
            const auto r = std::to_chars(hex, hex + sizeof hex, mantissa, 16);
            out.append("(0x").append(hex, r.ptr).append(")");
        }
        return;
    }
    // Without a format, to_chars writes the shortest text that reads back as the same double, with
    // a point in any locale: 0.1 stays "0.1", and infinity becomes inf. The longest results, such
    // as -2.2250738585072014e-308, take 24 characters.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void AppendGrid(std::string& out, const Grid& grid, int x) {
    for (std::size_t i = 0; i < grid.size(); ++i) {
        out += grid[i] == 1 ? Active : Inactive;
        // A line ends after x entries: with three columns, after entries 2, 5 and so on.
        if ((i + 1) % static_cast<std::size_t>(x) == 0)
            out += '\n';
    }
}

void AppendPatterns(std::string& out, const std::vector<Grid>& patterns, int x) {
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        out.append("muster ").append(std::to_string(k)).append("\n");
        AppendGrid(out, patterns[k], x);
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

/* The length of the UTF-8 sequence at the start of `s`, or 0 where it is not valid UTF-8
   (overlong forms, surrogates and values beyond U+10FFFF included). */
std::size_t Utf8Length(std::string_view s) {
    // The bytes are compared as unsigned, since char may be signed and bytes from 0x80 on would
    // then be negative. `s` must hold at least one byte.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80)
        return 1;
    std::size_t n = 0;
    // The range of the second byte. Some first bytes narrow it below; the bytes after the second
    // keep the full 0x80 to 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out: they could begin nothing but overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // After 0xE0 a second byte below 0xA0 would be an overlong form, after 0xED one above 0x9F
        // a surrogate.
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F would
        // pass U+10FFFF.
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length comes first, so that a sequence cut off by the end of the text is refused before
    // its bytes are read.
    if (s.size() < n || b(1) < low || b(1) > high)
        return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF)
            return 0;
    return n;
}

/* A word of the file as a message shows it: at most 40 characters, then " …". */
std::string Shortened(std::string_view word) {
    std::size_t end = 0;
    // Counts whole characters, so the cut does not split a UTF-8 sequence. An invalid byte counts
    // as one, without which the loop would not move past it.
    for (int count = 0; end < word.size() && count < 40; ++count)
        end += std::max<std::size_t>(Utf8Length(word.substr(end)), 1);
    std::string out(word.substr(0, end));
    if (end < word.size())
        out += " …";
    return out;
}

/* Word k of the entry's file word ("dicht" and "polynom" of "dicht polynom"), empty beyond. */
std::string FileWordOf(const RuleEntry& entry, int k) {
    std::string_view words = entry.FileWord;
    // Drops k words from the front: for "dicht polynom", k = 1 leaves "polynom" and k = 2 nothing.
    // The entry must have a file word; ReadWeights passes over those whose pointer is null.
    for (; k > 0 && !words.empty(); --k) {
        const std::size_t space = words.find(' ');
        words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
    }
    return std::string(words.substr(0, words.find(' ')));
}

std::string Quoted(std::string_view word) {
    return "„" + Shortened(word) + "“";
}

std::string Number(std::int64_t n) {
    return std::to_string(n);
}

std::string Numbers(std::int64_t n) {
    return Number(n) + (n == 1 ? " Zahl" : " Zahlen");
}

// Serves Unexpected alone, to tell a known key in the wrong place from an unknown word. Reading
// does not depend on it, so a key missing here spoils just the message.
constexpr std::string_view Keys[] = {
    "spalten", "zeilen",      "feldgroesse",  "schrittfaktor", "zustand", "fundamentalmuster",
    "muster",  "schwellwert", "schwellwerte", "gewichte",      "ende"};

class Reader {
public:
    // Keeps the text as a view and the name and limits as references, so the three must outlive
    // the reader.
    Reader(std::string_view text, const std::string& fileName, const GridLimits& limits)
        : Text(text), FileName(fileName), Limits(limits) {}

    NetFile Read() {
        // Callers see a StorageError for a lack of memory too; the line named is the one being
        // read when an allocation failed.
        try {
            return ReadAll();
        } catch (const std::bad_alloc&) {
            // The checks before each part count only what the network needs; this is the rest.
            Fail(Problem::Memory, "Beim Lesen dieser Zeile reichte der Speicher nicht.");
        }
    }

private:
    NetFile ReadAll() {
        // The whole text is checked first, so that the parts below can quote words of it in UTF-8
        // messages.
        CheckBytes();
        ReadHeader();
        NetFile file;
        // Sets X and Y, which the grids, the thresholds and the weights take their sizes from; it
        // has to come before them.
        ReadSize(file);
        file.StepFactor = Integer(KeyValues("schrittfaktor", 1, "der Schrittfaktor")[0]);
        Key("zustand", "der Zustand");
        file.State = ReadGrid(file, "des Zustands");
        ReadPatterns(file);
        ReadThresholds(file);
        ReadWeights(file);
        Key("ende", "„ende“");
        // Blank lines after the end are accepted; a further word is not.
        if (NextNonBlank())
            Fail(Problem::Trailing, "Nach „ende“ darf nichts mehr stehen.");
        return file;
    }

    /* Trailing is damage that a cut cannot cause: something after the end. */
    enum class Problem {
        // The one problem that FailAt may change to Truncated.
        Damaged,
        Trailing,
        Truncated,
        Empty,
        Binary,
        Foreign,
        Newer,
        Memory,
        Surface
    };

    // For what is wrong in the current line; what concerns an earlier or a later line goes through
    // FailAt with its number.
    [[noreturn]] void Fail(Problem problem, const std::string& detail) const {
        FailAt(problem, LineNumber, detail);
    }

    // For example, a text that ends in "schrittfak" without a line feed has an unknown key, yet is
    // reported as incomplete. With a line feed after it, the same word is damage.
    [[noreturn]] void FailAt(Problem problem, int line, const std::string& detail) const {
        // A file that breaks off inside its last line was cut short, whatever the line shows.
        if (problem == Problem::Damaged && line == LineNumber && LineEnd == Text.size() &&
            !Text.ends_with('\n'))
            problem = Problem::Truncated;
        const char* what = "";
        switch (problem) {
        case Problem::Damaged:
        case Problem::Trailing:
            what = "ist beschädigt";
            break;
        case Problem::Truncated:
            what = "ist unvollständig";
            break;
        case Problem::Empty:
            what = "ist leer";
            break;
        case Problem::Binary:
            what = "ist keine Textdatei";
            break;
        case Problem::Foreign:
            what = "ist keine Ormasto-Netzdatei";
            break;
        case Problem::Newer:
            what = "stammt von einer neueren Ormasto-Version";
            break;
        case Problem::Memory:
            what = "beschreibt ein Netz, für das der Speicher nicht reicht";
            break;
        case Problem::Surface:
            what = "beschreibt ein Gitter, das das Fenster nicht zeigen kann";
            break;
        }
        // The line goes into the message and, as a number, into the exception, so that Line()
        // agrees with the text.
        throw StorageError("Die Datei „" + FileName + "“ " + what + ": Zeile " + Number(line) +
                               ": " + detail,
                           line);
    }

    /* A text of blanks alone, and bytes that no text holds: NUL and the other control
       characters but tab, line feed and carriage return, and whatever is not UTF-8. */
    void CheckBytes() {
        // A byte-order mark, as some editors write it, counts as nothing.
        if (Text.starts_with("\xEF\xBB\xBF"))
            Next = 3;
        // Searched from behind the mark, so that a file of a byte-order mark alone is empty too.
        if (Text.find_first_not_of(" \t\r\n", Next) == std::string_view::npos)
            FailAt(Problem::Empty, 1, "Die Datei enthält nichts.");
        // Counted here, since LineNumber stays 0 until the lines are read.
        int line = 1;
        // Starts at 0 and not at Next: a byte-order mark is valid UTF-8 and passes.
        for (std::size_t at = 0; at < Text.size();) {
            const auto c = static_cast<unsigned char>(Text[at]);
            if (c == '\n')
                ++line;
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
                // The digits are filled up to two: 7 is shown as 0x07, 31 as 0x1f.
                char hex[8];
                const auto r = std::to_chars(hex, hex + sizeof hex, c, 16);
                FailAt(Problem::Binary, line,
                       "Sie enthält das Steuerzeichen 0x" + std::string(c < 16 ? "0" : "") +
                           std::string(hex, r.ptr) + ".");
            }
            // Moves on by whole sequences, so a byte that continues one is not taken for the start
            // of another.
            const std::size_t n = Utf8Length(Text.substr(at));
            if (n == 0)
                FailAt(Problem::Binary, line, "Ihre Bytes sind kein gültiges UTF-8.");
            at += n;
        }
    }

    void ReadHeader() {
        const std::string expected = std::string(Magic) + " " + Number(FirstVersion);
        NextLine(); // there is one: a text of blanks alone is empty, found above
        // Two words are right; asking for up to three shows that there is one too many.
        const std::vector<std::string_view> words = Words(Line, 3);
        if (words.size() != 2 || words[0] != Magic)
            Fail(Problem::Foreign, "Die erste Zeile lautet nicht „" + expected + "“.");
        int version = 0;
        const auto r = std::from_chars(words[1].data(), words[1].data() + words[1].size(), version);
        // Newer is tested before foreign, so a number too large for int counts as a newer version.
        // Version 3 is newer as well, while 0 and "1x" fall through to the test below.
        if (r.ec == std::errc::result_out_of_range ||
            (r.ec == std::errc() && r.ptr == words[1].data() + words[1].size() &&
             version > LatestVersion))
            Fail(Problem::Newer, "Sie hat die Formatversion " + Shortened(words[1]) +
                                     ", diese Ormasto-Version liest nur die Versionen " +
                                     Number(FirstVersion) + " und " + Number(LatestVersion) + ".");
        if (r.ec != std::errc() || r.ptr != words[1].data() + words[1].size() ||
            version < FirstVersion)
            Fail(Problem::Foreign, "Die erste Zeile lautet nicht „" + expected + "“.");
        FileVersion = version;
    }

    void ReadSize(NetFile& file) {
        file.X = Integer(KeyValues("spalten", 1, "die Spaltenzahl")[0]);
        if (file.X < 1)
            Fail(Problem::Damaged,
                 "Die Spaltenzahl muss mindestens 1 sein, nicht " + Number(file.X) + ".");
        file.Y = Integer(KeyValues("zeilen", 1, "die Zeilenzahl")[0]);
        if (file.Y < 1)
            Fail(Problem::Damaged,
                 "Die Zeilenzahl muss mindestens 1 sein, nicht " + Number(file.Y) + ".");
        // Kept for the memory check at the end, which blames the size although the line of the
        // field size has been read by then.
        const int sizeLine = LineNumber;
        // The product is taken in 64 bits and held against int, before NeuronCount multiplies X
        // and Y as int.
        const std::int64_t n = static_cast<std::int64_t>(file.X) * file.Y;
        const std::string neurons = Number(file.X) + " × " + Number(file.Y) + " Neuronen";
        if (n > std::numeric_limits<int>::max())
            Fail(Problem::Memory, neurons + " sind mehr, als ein Netz fassen kann (höchstens " +
                                      Number(std::numeric_limits<int>::max()) + ").");

        file.FieldSize = Integer(KeyValues("feldgroesse", 1, "die Feldgröße")[0]);
        if (file.FieldSize < Limits.SmallestFieldSize)
            Fail(Problem::Surface, "Die Feldgröße " + Number(file.FieldSize) +
                                       " ist zu klein; das Fenster zeigt Gitter ab der "
                                       "Feldgröße " +
                                       Number(Limits.SmallestFieldSize) + ".");
        // A negative field size counts as 0 pixels, so where the limits admit one, both sides come
        // out as 0.
        const std::int64_t fs = std::max(file.FieldSize, 0);
        const auto side = [&](int count, const char* things, const char* extent) {
            // In 64 bits through fs: 1000 columns at 50 pixels make 50000, to be compared with
            // LargestSide.
            if (count * fs > Limits.LargestSide)
                Fail(Problem::Surface,
                     Number(count) + " " + things + " zu " + Number(fs) + " Pixeln wären " +
                         Number(count * fs) + " Pixel " + extent + "; das Gitter darf höchstens " +
                         Number(Limits.LargestSide) + " Pixel " + extent + " sein.");
        };
        side(file.X, "Spalten", "breit");
        side(file.Y, "Zeilen", "hoch");

        // The network's states and thresholds, and the file's own state and thresholds. Its
        // learned weights are the patterns they come from, counted where those are read.
        if (!Available(Times(static_cast<std::uint64_t>(n),
                             3 * sizeof(double) + sizeof(int) + sizeof(std::int8_t))))
            FailAt(Problem::Memory, sizeLine,
                   "Ein Netz von " + neurons + " braucht mehr Speicher, als frei ist.");
    }

    void ReadPatterns(NetFile& file) {
        const int count = Integer(KeyValues("fundamentalmuster", 1, "die Zahl der Muster")[0]);
        // Refused before CheckPatternMemory, whose cast would turn a negative count into a huge
        // one.
        if (count < 0)
            Fail(Problem::Damaged,
                 "Die Zahl der Muster darf nicht negativ sein, nicht " + Number(count) + ".");
        CheckPatternMemory(file, count);
        file.Patterns = ReadGrids(file, count);
    }

    void ReadThresholds(NetFile& file) {
        // Two forms, as NetFileText writes them: one value for all neurons, or one for each, a
        // grid row to a line.
        const std::vector<std::string_view> words = KeyLine("die Schwellwerte", Plural);
        if (words[0] != "schwellwert" && words[0] != "schwellwerte")
            Unexpected(words[0], "„schwellwert“ oder „schwellwerte“");
        if (words[0] == "schwellwert") {
            // Makes sure of exactly one value, so words[1] exists below.
            Expect(words, "schwellwert", 1);
            file.Thresholds.assign(static_cast<std::size_t>(file.NeuronCount()), Real(words[1]));
            return;
        }
        Expect(words, "schwellwerte", 0);
        // A new NetFile holds one threshold; without this the list would be one too long.
        file.Thresholds.clear();
        // A number takes at least two bytes, a digit and a separator, so room is reserved where
        // the rest of the text could hold them. Next may lie one past the end, when the last line
        // has no line feed; std::min keeps the difference from wrapping round.
        if ((Text.size() - std::min(Next, Text.size())) / 2 >=
            static_cast<std::size_t>(file.NeuronCount()))
            file.Thresholds.reserve(static_cast<std::size_t>(file.NeuronCount()));
        for (int y = 0; y < file.Y; ++y)
            ReadReals(file.Thresholds, file.X,
                      "Zeile " + Number(y + 1) + " von " + Number(file.Y) + " der Schwellwerte");
    }

    void ReadWeights(NetFile& file) {
        // Six words: the longest entry's five and one more, enough to tell that there are too
        // many.
        const std::vector<std::string_view> words = KeyLine("die Gewichte", Plural, 6);
        // Guarantees words[1], which the loop and the tests after it read.
        Expect(words, "gewichte", 1);
        for (const RuleEntry& entry : RuleTable()) {
            // The kinds without a file word have explicit weights and cannot be named here.
            if (entry.FileWord == nullptr || FileWordOf(entry, 0) != words[1])
                continue;
            // Tested before the second word, so that a version 1 file with "dicht" is told about
            // its version and not about what follows the word.
            if (FileVersion < entry.FileVersion)
                Fail(Problem::Damaged, "„gewichte " + std::string(words[1]) +
                                           "“ steht erst in Dateien der Formatversion " +
                                           Number(entry.FileVersion) +
                                           "; die erste Zeile dieser Datei nennt die Version " +
                                           Number(FileVersion) + ".");
            // Entries may share a first word, as "dicht polynom" and "dicht exponentiell" do; then
            // the second decides, and the loop goes on to the next entry where it differs.
            const std::string second = FileWordOf(entry, 1);
            if (!second.empty() && (words.size() < 3 || words[2] != second))
                continue;
            ReadLearned(file, entry, words);
            return;
        }
        // Reached with "dicht" where no entry matched the second word, or where there was none.
        if (words[1] == "dicht")
            Fail(Problem::Damaged, "Nach „gewichte dicht“ steht „polynom“ und der Grad n oder "
                                   "„exponentiell“ und die Schärfe β, dann die Zahl der Muster.");
        // What is left is "explizit", which takes nothing after it.
        if (words[1] != "explizit" || words.size() != 2)
            Fail(Problem::Damaged,
                 FileVersion < 2
                     ? "Nach „gewichte“ steht entweder „gelernt“ und die Zahl der Muster oder "
                       "„explizit“ allein."
                     : "Nach „gewichte“ steht „gelernt“ oder „pseudoinverse“ und die Zahl der "
                       "Muster, „dicht polynom“ und der Grad n oder „dicht exponentiell“ und die "
                       "Schärfe β und dann die Zahl der Muster, oder „explizit“ allein.");
        const int n = file.NeuronCount();
        // The file's values and the network's weights as full doubles.
        if (!Available(
                Plus(Times(PairCount(n), sizeof(double)), Times(Times(n, n), sizeof(double)))))
            Fail(Problem::Memory, "Die Gewichte von " + Number(n) +
                                      " Neuronen brauchen mehr Speicher, als frei ist.");
        // A new NetFile counts its weights as learned; from here on, Weights holds them.
        file.WeightsLearned = false;
        if ((Text.size() - std::min(Next, Text.size())) / 2 >= PairCount(n))
            file.Weights.reserve(PairCount(n));
        // Line i holds the i weights to the neurons before it, which fills Weights in the order of
        // i * (i - 1) / 2 + j. Four neurons take three lines of 1, 2 and 3 numbers; a single
        // neuron takes none.
        for (int i = 1; i < n; ++i)
            ReadReals(file.Weights, i,
                      "die Gewichte von Neuron " + Number(i) + " (Zeile " + Number(i) + " von " +
                          Number(n - 1) + ")",
                      Plural);
    }

    /* `words` is "gewichte", the entry's file word, its parameter and the number of patterns. */
    void ReadLearned(NetFile& file, const RuleEntry& entry,
                     const std::vector<std::string_view>& words) {
        const RuleParameter* parameter = entry.Parameter;
        // The index of the first word behind the file word: 2 for "gewichte gelernt 3", 3 for
        // "gewichte dicht polynom 3 5", which must have 3 and 5 words.
        const std::size_t at = 1 + (FileWordOf(entry, 1).empty() ? 1 : 2);
        if (words.size() != at + (parameter ? 2 : 1))
            Fail(Problem::Damaged,
                 "Nach „gewichte " + std::string(entry.FileWord) + "“ " +
                     (parameter
                          ? std::string("müssen genau zwei ") +
                                (parameter->Whole ? "Zahlen" : "Werte") + " stehen, " +
                                parameter->Named + " und die Zahl der Muster."
                          : std::string("muss genau eine Zahl stehen, die Zahl der Muster.")));
        LearningRule rule{.Kind = entry.Kind};
        // ParameterValue throws for a value the parameter refuses, so Set is not reached with one.
        if (parameter)
            parameter->Set(rule, ParameterValue(*parameter, words[at]));
        // The last word is the count, as the number of words was just tested.
        const int patterns = Integer(words.back());
        if (patterns < 0)
            Fail(Problem::Damaged,
                 "Die Zahl der Muster darf nicht negativ sein, nicht " + Number(patterns) + ".");
        CheckPatternMemory(file, patterns);
        // What learning needs on top of the patterns, in doubles, tested before the grids are
        // read. A result of 0 skips the test.
        const std::uint64_t reals = entry.PeakReals(static_cast<std::uint64_t>(file.NeuronCount()),
                                                    static_cast<std::uint64_t>(patterns));
        if (reals > 0 && !Available(Times(reals, sizeof(double))))
            Fail(Problem::Memory, "Die " + std::string(entry.Caption) + " von " + Number(patterns) +
                                      " Mustern braucht mehr Speicher, als frei ist.");
        file.WeightsLearned = true;
        file.Rule = rule;
        // These patterns are numbered from 0 again and stay apart from file.Patterns, even where
        // both are the same.
        file.LearnedPatterns = ReadGrids(file, patterns);
    }

    /* The parameter's word, checked by the parameter's one check. */
    double ParameterValue(const RuleParameter& parameter, std::string_view word) const {
        // A whole parameter goes through Integer, so "3.5" is refused instead of rounded; a 32-bit
        // int fits a double exactly.
        if (parameter.Whole) {
            const int value = Integer(word);
            if (!parameter.Accepts(value))
                Fail(Problem::Damaged, parameter.Refusal(value));
            return value;
        }
        // The word N is kept as 0, and NetFileText writes 0 as N again, so the choice survives a
        // round trip.
        if (parameter.ZeroIsN && word == SharpnessOfN)
            return 0;
        const double value = Real(word);
        if (!parameter.Accepts(value)) {
            std::string named = parameter.Named;
            // The name opens the sentence here, so its first letter is made a capital. toupper
            // needs the value of an unsigned char, hence the cast.
            named[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(named[0])));
            Fail(Problem::Damaged, named + " muss eine endliche Zahl größer als " +
                                       Number(parameter.Lowest) + " sein" +
                                       (parameter.ZeroIsN ? " oder „" + std::string(SharpnessOfN) +
                                                                "“ für die Zahl der Neuronen"
                                                          : std::string()) +
                                       ", nicht " + Quoted(word) + ".");
        }
        return value;
    }

    void CheckPatternMemory(const NetFile& file, int count) {
        // In the network four bytes a neuron and as much again for learning, in the file one.
        const std::uint64_t each =
            3 * sizeof(Grid) + (2 * sizeof(int) + sizeof(std::int8_t)) *
                                   static_cast<std::uint64_t>(file.NeuronCount());
        // `count` must not be negative here. Besides the vector objects, ten patterns of 100
        // neurons count 9 × 100 × 10 = 9000 bytes where an int has four.
        if (!Available(Times(static_cast<std::uint64_t>(count), each)))
            Fail(Problem::Memory, Number(count) + " Muster brauchen mehr Speicher, als frei ist.");
    }

    std::vector<Grid> ReadGrids(const NetFile& file, int count) {
        // Grows with what is read; no room is reserved from `count`, which is the file's claim.
        std::vector<Grid> grids;
        for (int k = 0; k < count; ++k) {
            const std::string name = "muster " + Number(k);
            const std::vector<std::string_view> words = KeyLine("„" + name + "“");
            Expect(words, "muster", 1);
            // The number is compared as text, so gaps, repeats, a changed order and a form like
            // "01" are refused.
            if (words.size() != 2 || words[1] != Number(k))
                Fail(Problem::Damaged,
                     "Hier wird „" + name + "“ erwartet, nicht " + Quoted(Line) + ".");
            grids.push_back(ReadGrid(file, "von Muster " + Number(k)));
        }
        return grids;
    }

    Grid ReadGrid(const NetFile& file, const std::string& of) {
        // Grown row by row, reserved only where the rest of the text can hold the grid: a short
        // file that claims a large network takes no more memory than its own bytes.
        const auto n = static_cast<std::size_t>(file.NeuronCount());
        Grid grid;
        // One byte a neuron is the least that a grid takes in the text.
        if (Text.size() - std::min(Next, Text.size()) >= n)
            grid.reserve(n);
        for (int y = 0; y < file.Y; ++y) {
            // NextLine and not NextNonBlank: the rows follow each other directly, and a blank line
            // among them is damage.
            if (!NextLine())
                Ended("Zeile " + Number(y + 1) + " " + of);
            if (Line.empty())
                Fail(Problem::Damaged, "Die Zeile ist leer; erwartet wird Zeile " + Number(y + 1) +
                                           " " + of + " mit " + Number(file.X) +
                                           " Zeichen „#“ oder „.“.");
            std::size_t at = 0;
            for (int x = 0; x < file.X; ++x) {
                // Tested before the character is read, so a short row does not lead past the end
                // of the line.
                if (at == Line.size())
                    Fail(Problem::Damaged, "Die Zeile hat " + Number(x) +
                                               " Zeichen, das Gitter aber " + Number(file.X) +
                                               " Spalten.");
                const char c = Line[at];
                if (c != Active && c != Inactive) {
                    // The message shows the whole character, for instance both bytes of an "ä",
                    // and not a broken piece of it.
                    const std::size_t n = std::max<std::size_t>(Utf8Length(Line.substr(at)), 1);
                    Fail(Problem::Damaged, "Das Zeichen „" + std::string(Line.substr(at, n)) +
                                               "“ an Stelle " + Number(x + 1) +
                                               " ist weder „#“ (aktiv) noch „.“ (inaktiv).");
                }
                grid.push_back(c == Active ? 1 : -1);
                ++at;
            }
            // Blanks at the end were cut off by NextLine, so they do not count as excess.
            if (at != Line.size())
                Fail(Problem::Damaged,
                     "Die Zeile ist länger als die " + Number(file.X) + " Spalten des Gitters.");
        }
        return grid;
    }

    /* Counted before any is read, so that a line of more words than expected takes no memory
       beyond the file's own. */
    void ReadReals(std::vector<double>& into, int count, const std::string& what,
                   bool plural = false) {
        if (!NextLine())
            Ended(what, plural);
        const std::int64_t found = WordCount(Line);
        if (found != count)
            Fail(Problem::Damaged, "Die Zeile hat " + Numbers(found) + ", erwartet werden " +
                                       Number(count) + " für " + what + ".");
        // Appends to `into`, so the callers gather a list over several lines. `at` carries the
        // place in the line from one word to the next.
        std::size_t at = 0;
        for (std::int64_t k = 0; k < found; ++k)
            into.push_back(Real(NextWord(Line, at)));
    }

    static constexpr bool Plural = true;

    /* `what` is the subject of the sentence, which is plural where `plural` says so. */
    [[noreturn]] void Ended(const std::string& what, bool plural = false) const {
        // The missing line would be the one after the last that was read. The problem is Truncated
        // from the start, since the text may well end in a line feed here.
        FailAt(Problem::Truncated, LineNumber + 1,
               std::string("Hier endet die Datei; es ") + (plural ? "fehlen" : "fehlt") + " noch " +
                   what + ".");
    }

    /* The next line that is not blank, its first `most` words; the first is a key. Four are
       more than any key but "gewichte" takes, enough to tell that there are too many. */
    std::vector<std::string_view> KeyLine(const std::string& what, bool plural = false,
                                          std::size_t most = 4) {
        if (!NextNonBlank())
            Ended(what, plural);
        // A line that is not blank has at least one word, so callers may read words[0] without a
        // test.
        return Words(Line, most);
    }

    void Key(std::string_view key, const std::string& what) { Expect(KeyLine(what), key, 0); }

    std::vector<std::string_view> KeyValues(std::string_view key, std::size_t count,
                                            const std::string& what) {
        // The views point into the text itself, so they stay good after the next line is read.
        std::vector<std::string_view> words = KeyLine(what);
        Expect(words, key, count);
        words.erase(words.begin());
        return words;
    }

    /* words[0] must be `key`, followed by `count` values (any number above none for
       "gewichte" and "muster", whose callers check the rest). */
    void Expect(const std::vector<std::string_view>& words, std::string_view key,
                std::size_t count) const {
        if (words[0] != key)
            Unexpected(words[0], "„" + std::string(key) + "“");
        if (key == "muster" || key == "gewichte") {
            // Gives the callers words[1]; they check the number of words themselves.
            if (words.size() < 2)
                Fail(Problem::Damaged, "Nach " + Quoted(key) + " fehlt ein Wert.");
            return;
        }
        if (words.size() != count + 1) {
            if (count == 0)
                Fail(Problem::Damaged, "Nach " + Quoted(key) + " darf nichts stehen.");
            Fail(Problem::Damaged, "Nach " + Quoted(key) + " muss genau eine Zahl stehen.");
        }
    }

    [[noreturn]] void Unexpected(std::string_view word, const std::string& expected) const {
        const std::string here = "hier wird " + expected + " erwartet.";
        // A word made of grid signs where a key belongs is taken for a row beyond those the grid
        // should have.
        if (word.find_first_not_of("#.") == std::string_view::npos)
            Fail(Problem::Damaged, "Eine Gitterzeile zu viel; " + here);
        if (std::find(std::begin(Keys), std::end(Keys), word) == std::end(Keys))
            Fail(Problem::Damaged, "Der Schlüssel " + Quoted(word) + " ist unbekannt; " + here);
        Fail(Problem::Damaged, "Hier wird " + expected + " erwartet, nicht " + Quoted(word) + ".");
    }

    int Integer(std::string_view word) const {
        int value = 0;
        // from_chars takes no leading blank or plus sign and stops at the first character that
        // does not fit, so the end of the word is compared as well: "12a" stops at the a.
        const auto r = std::from_chars(word.data(), word.data() + word.size(), value);
        const std::string range = Number(std::numeric_limits<int>::min()) + " bis " +
                                  Number(std::numeric_limits<int>::max());
        // "99999999999" is out of range; "99999999999x" is no number at all and goes to the test
        // below.
        if (r.ec == std::errc::result_out_of_range && r.ptr == word.data() + word.size())
            Fail(Problem::Damaged,
                 Quoted(word) + " liegt außerhalb des Bereichs von " + range + ".");
        if (r.ec != std::errc() || r.ptr != word.data() + word.size())
            Fail(Problem::Damaged, Quoted(word) + " ist keine ganze Zahl von " + range + ".");
        return value;
    }

    double Real(std::string_view word) const {
        // The sign is taken off for the tests of the spelling; for a NaN it is set again as a bit.
        const bool negative = word.starts_with('-');
        const std::string_view body = word.substr(negative ? 1 : 0);
        if (body.starts_with("nan")) {
            std::uint64_t mantissa = QuietBit;
            if (body != "nan") {
                // nan(0x<the mantissa's bits in hexadecimal>)
                const std::string_view payload = body.substr(3);
                // The shortest payload, "(0x1)", has five characters; the digits are what is left
                // without three in front and one behind.
                if (payload.size() < 5 || !payload.starts_with("(0x") || !payload.ends_with(')'))
                    Unreadable(word);
                const std::string_view hex = payload.substr(3, payload.size() - 4);
                const auto r = std::from_chars(hex.data(), hex.data() + hex.size(), mantissa, 16);
                if (r.ptr != hex.data() + hex.size() ||
                    (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
                    Unreadable(word);
                // A mantissa of 0 would make an infinity, and one beyond the 52 bits would run
                // into the exponent.
                if (r.ec != std::errc() || mantissa == 0 || mantissa > MantissaBits)
                    Fail(Problem::Damaged, Quoted(word) +
                                               " liegt außerhalb dessen, was eine Zahl (double) "
                                               "fassen kann: Nach nan steht in Klammern 0x1 bis "
                                               "0xfffffffffffff.");
            }
            // Put together from bits, the reverse of AppendReal; "-nan" keeps its sign this way.
            return std::bit_cast<double>((negative ? SignBit : 0) | ExponentBits | mantissa);
        }
        if (body == "inf")
            return negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
        // Digits or a point first: from_chars would also take "infinity" and other spellings.
        if (body.empty() || (body[0] != '.' && (body[0] < '0' || body[0] > '9')))
            Unreadable(word);
        double value = 0;
        const auto r = std::from_chars(word.data(), word.data() + word.size(), value);
        // A value such as 1e999 is refused and not turned into infinity.
        if (r.ec == std::errc::result_out_of_range)
            Fail(Problem::Damaged,
                 Quoted(word) + " liegt außerhalb dessen, was eine Zahl (double) fassen kann.");
        // Characters left over make the word unreadable, as in "0,25", where the reading stops at
        // the comma.
        if (r.ec != std::errc() || r.ptr != word.data() + word.size())
            Unreadable(word);
        return value;
    }

    [[noreturn]] void Unreadable(std::string_view word) const {
        Fail(Problem::Damaged, Quoted(word) +
                                   " ist keine Zahl; Zahlen stehen mit Punkt, etwa 0.25, -1e-5, "
                                   "inf, -inf oder nan.");
    }

    bool Available(std::uint64_t bytes) const {
        // RequireMemory reports a lack by throwing; it is caught here so that the callers can word
        // their own messages.
        try {
            RequireMemory(bytes);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    /* The word of `line` from `at` on, and `at` moved past it; empty after the last. */
    static std::string_view NextWord(std::string_view line, std::size_t& at) {
        // Leading blanks are skipped first, so several blanks between two words count as one.
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
        return line.substr(start, at - start);
    }

    static std::int64_t WordCount(std::string_view line) {
        std::int64_t count = 0;
        // An empty word marks the end of the line, since a word between blanks has at least one
        // character.
        for (std::size_t at = 0; !NextWord(line, at).empty();)
            ++count;
        return count;
    }

    /* The first words of `line`, at most `most` of them. */
    static std::vector<std::string_view> Words(std::string_view line, std::size_t most) {
        std::vector<std::string_view> words;
        std::size_t at = 0;
        // The limit is tested before the next word is taken, so a line of a million words yields
        // no more than `most` views.
        for (std::string_view word; words.size() < most && !(word = NextWord(line, at)).empty();)
            words.push_back(word);
        return words;
    }

    /* Moves to the next line, without its line end and its trailing blanks. */
    bool NextLine() {
        // Next is the text's size after a final line feed and one more without it. In both cases
        // there is no further line, so a final line feed adds no empty one.
        if (Next >= Text.size())
            return false;
        // find gives npos in a last line without a line feed, and std::min makes that the end of
        // the text.
        LineEnd = std::min(Text.size(), Text.find('\n', Next));
        Line = Text.substr(Next, LineEnd - Next);
        Next = LineEnd + 1;
        ++LineNumber;
        // The carriage return goes first, so that blanks before a Windows line end are cut off
        // too.
        if (Line.ends_with('\r'))
            Line.remove_suffix(1);
        while (!Line.empty() && IsBlank(Line.back()))
            Line.remove_suffix(1);
        return true;
    }

    bool NextNonBlank() {
        // The lines passed over still count in LineNumber, so messages name the true line.
        while (NextLine())
            if (!Line.empty())
                return true;
        return false;
    }

    std::string_view Text;
    const std::string& FileName;
    const GridLimits& Limits;
    std::size_t Next = 0;    // where the line after the current one starts
    std::size_t LineEnd = 0; // where the current line's line feed is, or the text's end
    std::string_view Line;
    // Counts from 1; it is 0 until NextLine has read a line.
    int LineNumber = 0;
    // Set by ReadHeader. ReadWeights holds it against the version that a rule's word needs.
    int FileVersion = FirstVersion;
};

} // namespace

std::optional<double> NetFile::CommonThreshold() const {
    if (Thresholds.empty())
        return std::nullopt;
    // Bits and not ==: 0.0 and -0.0 are equal but written differently, and a NaN is not equal to
    // itself.
    const auto bits = std::bit_cast<std::uint64_t>(Thresholds[0]);
    for (double t : Thresholds)
        if (std::bit_cast<std::uint64_t>(t) != bits)
            return std::nullopt;
    return Thresholds[0];
}

std::string NetFileText(const NetFile& file) {
    // The arrays' sizes and the rule's file word are relied on below without a test; this check
    // refuses a file where they do not hold.
    file.CheckShape();
    std::string out;
    out.append(Magic).append(" ").append(Number(file.Version())).append("\n");
    out.append("spalten ").append(Number(file.X)).append("\n");
    out.append("zeilen ").append(Number(file.Y)).append("\n");
    out.append("feldgroesse ").append(Number(file.FieldSize)).append("\n");
    out.append("schrittfaktor ").append(Number(file.StepFactor)).append("\n");
    // KeyLine skips the blank lines between the parts, so they carry no meaning when the text is
    // read.
    out.append("\nzustand\n");
    AppendGrid(out, file.State, file.X);
    out.append("\nfundamentalmuster ").append(Number(std::ssize(file.Patterns))).append("\n");
    AppendPatterns(out, file.Patterns, file.X);
    if (const std::optional<double> common = file.CommonThreshold()) {
        out.append("\nschwellwert ");
        AppendReal(out, *common);
        out += '\n';
    } else {
        out.append("\nschwellwerte\n");
        for (std::size_t i = 0; i < file.Thresholds.size(); ++i) {
            AppendReal(out, file.Thresholds[i]);
            out += (i + 1) % static_cast<std::size_t>(file.X) == 0 ? '\n' : ' ';
        }
    }
    if (file.WeightsLearned) {
        out.append("\ngewichte ");
        const RuleEntry& entry = EntryOf(file.Rule);
        out.append(entry.FileWord).append(" ");
        // The parameter stands between the file word and the number of patterns, the place where
        // ReadLearned looks for it.
        if (const RuleParameter* parameter = entry.Parameter) {
            const double value = parameter->Get(file.Rule);
            // A parameter that stands for the number of neurons stays that choice.
            if (parameter->Whole)
                out.append(Number(static_cast<std::int64_t>(value)));
            else if (parameter->ZeroIsN && value == 0)
                out.append(SharpnessOfN);
            else
                AppendReal(out, value);
            out.append(" ");
        }
        out.append(Number(std::ssize(file.LearnedPatterns))).append("\n");
        AppendPatterns(out, file.LearnedPatterns, file.X);
    } else {
        out.append("\ngewichte explizit\n");
        std::size_t at = 0;
        for (int i = 1; i < file.NeuronCount(); ++i)
            for (int j = 0; j < i; ++j) {
                // `at` runs through Weights in its stored order; the line feed after j = i - 1
                // ends the line of neuron i.
                AppendReal(out, file.Weights[at++]);
                out += j + 1 == i ? '\n' : ' ';
            }
    }
    // Lets the reading tell a complete file from one cut off between two lines.
    out.append("\nende\n");
    return out;
}

NetFile ReadNetFileText(std::string_view text, const std::string& fileName,
                        const GridLimits& limits) {
    // The reader lives for this one call, so its references to the arguments stay valid.
    return Reader(text, fileName, limits).Read();
}

} // namespace ormasto
