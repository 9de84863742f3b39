// SPDX-License-Identifier: GPL-3.0-or-later
#include "Samples.h"
#include "platform/Memory.h"
#include "storage/NetFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace ormasto {
namespace {

using namespace std::string_literals;

/* The small file with `from` replaced by `to` once, or, where `from` is empty, the text `to`. */
struct DamagedCase {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique and made of letters, digits or underscores.
    const char* name;
    // Must occur in SmallText. Where a short row would be ambiguous, the line breaks around it or
    // a neighbouring line are included to pick the right place.
    std::string from;
    // May contain NUL bytes. Such cases use the s suffix, because a string built from a plain char
    // pointer would end at the first NUL.
    std::string to;
    // The line that StorageError::Line() must report, counted from 1 in the damaged text.
    int line;
    // The message after the quoted file name, with the line number written out once more. Small
    // differences count: 2147483648 is out of range, but 2147483648x is no whole number at all. An
    // overlong number is shown by its first 40 characters and an ellipsis, as in HugeVersion.
    std::string message;
    GridLimits limits = WindowLimits;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DamagedCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds the text that the reader gets for one case.
std::string Damaged(const DamagedCase& c) {
    // Has to come before the search: find of an empty string succeeds at position 0, and `to`
    // would then be put in front of the small file instead of replacing it.
    if (c.from.empty())
        return c.to;
    std::string text = SmallText;
    const std::size_t at = text.find(c.from);
    // Names the text that was not found if SmallText changes and a case no longer matches it. The
    // replace below then throws out_of_range, so the case cannot pass by accident.
    EXPECT_NE(at, std::string::npos) << c.from;
    // Only the first occurrence is replaced. Line breaks inside `from` and `to` decide whether the
    // lines after it move, and the expected line number has to allow for that.
    return text.replace(at, c.from.size(), c.to);
}

std::string Cut(std::string_view after) {
    const std::string text = SmallText;
    return text.substr(0, text.find(after) + after.size());
}

// Used for rows far too long, such as 100000 thresholds where 3 are expected, and for the rows of
// a larger grid.
std::string Repeated(std::string_view part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

/* The small file as version 2, with `weights` for its weights' key line. */
std::string Version2(const std::string& weights) {
    std::string text = SmallText;
    // 14 is the length of the old first line, and 18 below that of the old key line. Both must
    // follow any change of the searched texts.
    text.replace(text.find("Ormasto-Netz 1"), 14, "Ormasto-Netz 2");
    return text.replace(text.find("gewichte gelernt 1"), 18, weights);
}

// One test per row of the table below.
class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};

// Each case must end in a StorageError. An exception of another type is not caught here, and gtest
// reports it as a failure.
TEST_P(DamagedFile, GivesItsMessageAndNoValue) {
    try {
        // The text is handed over directly. The file name is what the message has to quote.
        ReadNetFileText(Damaged(GetParam()), "netz.ormasto", GetParam().limits);
        // Reached only if the reader returned normally, which would otherwise let the case pass
        // without a check.
        ADD_FAILURE() << "read without an error";
    } catch (const StorageError& error) {
        // The whole message is compared, so a changed word in the reader's German texts needs the
        // same change here.
        EXPECT_EQ(error.what(), "Die Datei „netz.ormasto“ " + GetParam().message);
        EXPECT_EQ(error.Line(), GetParam().line);
    }
}

// Start of the message for a file whose content is wrong. The line number follows at once, as in
// Broken + "5: ...".
const std::string Broken = "ist beschädigt: Zeile ";
// Start of the message for a file that ends too early. The same finding can have either start: a
// row of 2 characters counts as broken when a line end follows (RowTooShort), but as incomplete
// when the file stops right there (CutInsideALine).
const std::string Short = "ist unvollständig: Zeile ";

INSTANTIATE_TEST_SUITE_P(
    Reader, DamagedFile,
    ::testing::Values(
        DamagedCase{"Empty", "", "", 1, "ist leer: Zeile 1: Die Datei enthält nichts."},
        DamagedCase{"BlanksOnly", "", " \n\t\r\n", 1,
                    "ist leer: Zeile 1: Die Datei enthält nichts."},
        DamagedCase{"ByteOrderMarkOnly", "", "\xEF\xBB\xBF\r\n", 1,
                    "ist leer: Zeile 1: Die Datei enthält nichts."},
        DamagedCase{"Picture", "", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, 1,
                    "ist keine Textdatei: Zeile 1: Ihre Bytes sind kein gültiges UTF-8."},
        DamagedCase{"NulByte", "\n..#\n", "\n.\0#\n"s, 9,
                    "ist keine Textdatei: Zeile 9: Sie enthält das Steuerzeichen 0x00."},
        DamagedCase{"OtherText", "", "Liebe Anna,\nwie geht es dir?\n", 1,
                    "ist keine Ormasto-Netzdatei: Zeile 1: Die erste Zeile lautet nicht "
                    "„Ormasto-Netz 1“."},
        DamagedCase{"NewerVersion", "Ormasto-Netz 1", "Ormasto-Netz 3", 1,
                    "stammt von einer neueren Ormasto-Version: Zeile 1: Sie hat die "
                    "Formatversion 3, diese Ormasto-Version liest nur die Versionen 1 und 2."},
        DamagedCase{"VersionZero", "Ormasto-Netz 1", "Ormasto-Netz 0", 1,
                    "ist keine Ormasto-Netzdatei: Zeile 1: Die erste Zeile lautet nicht "
                    "„Ormasto-Netz 1“."},
        DamagedCase{"HugeVersion", "Ormasto-Netz 1", "Ormasto-Netz 1" + std::string(100000, '0'), 1,
                    "stammt von einer neueren Ormasto-Version: Zeile 1: Sie hat die "
                    "Formatversion 1" +
                        std::string(39, '0') +
                        " …, diese Ormasto-Version liest nur die Versionen 1 und 2."},
        DamagedCase{"UnknownKey", "schrittfaktor 7", "farbe blau", 5,
                    Broken + "5: Der Schlüssel „farbe“ ist unbekannt; hier wird "
                             "„schrittfaktor“ erwartet."},
        DamagedCase{"KeyOutOfPlace", "feldgroesse 20\nschrittfaktor 7",
                    "schrittfaktor 7\nfeldgroesse 20", 4,
                    Broken + "4: Hier wird „feldgroesse“ erwartet, nicht „schrittfaktor“."},
        DamagedCase{"NotANumber", "spalten 3", "spalten drei", 2,
                    Broken + "2: „drei“ ist keine ganze Zahl von -2147483648 bis 2147483647."},
        DamagedCase{"IntegerTooLarge", "schrittfaktor 7", "schrittfaktor 2147483648", 5,
                    Broken + "5: „2147483648“ liegt außerhalb des Bereichs von -2147483648 "
                             "bis 2147483647."},
        DamagedCase{"IntegerTooLargeAndMore", "schrittfaktor 7", "schrittfaktor 2147483648x", 5,
                    Broken + "5: „2147483648x“ ist keine ganze Zahl von -2147483648 bis "
                             "2147483647."},
        DamagedCase{"SecondValue", "zeilen 2", "zeilen 2 3", 3,
                    Broken + "3: Nach „zeilen“ muss genau eine Zahl stehen."},
        DamagedCase{"NoColumns", "spalten 3", "spalten 0", 2,
                    Broken + "2: Die Spaltenzahl muss mindestens 1 sein, nicht 0."},
        DamagedCase{"RowTooShort", "\n..#\n", "\n..\n", 9,
                    Broken + "9: Die Zeile hat 2 Zeichen, das Gitter aber 3 Spalten."},
        DamagedCase{"RowTooLong", "\n#..\n", "\n#...\n", 8,
                    Broken + "8: Die Zeile ist länger als die 3 Spalten des Gitters."},
        DamagedCase{"WrongCharacter", "\n#..\n", "\n#o.\n", 8,
                    Broken + "8: Das Zeichen „o“ an Stelle 2 ist weder „#“ (aktiv) noch "
                             "„.“ (inaktiv)."},
        DamagedCase{"Umlaut", "\n##.\n", "\n#ä.\n", 13,
                    Broken + "13: Das Zeichen „ä“ an Stelle 2 ist weder „#“ (aktiv) noch "
                             "„.“ (inaktiv)."},
        DamagedCase{"RowMissing", "##.\n...\n", "##.\n", 14,
                    Broken + "14: Die Zeile ist leer; erwartet wird Zeile 2 von Muster 0 mit 3 "
                             "Zeichen „#“ oder „.“."},
        DamagedCase{"RowTooMany", "..#\n\nfund", "..#\n...\n\nfund", 10,
                    Broken + "10: Eine Gitterzeile zu viel; hier wird „fundamentalmuster“ "
                             "erwartet."},
        DamagedCase{"NegativePatternCount", "fundamentalmuster 1", "fundamentalmuster -1", 11,
                    Broken + "11: Die Zahl der Muster darf nicht negativ sein, nicht -1."},
        DamagedCase{"PatternNumber", "muster 0\n##.", "muster 1\n##.", 12,
                    Broken + "12: Hier wird „muster 0“ erwartet, nicht „muster 1“."},
        DamagedCase{"DecimalComma", "schwellwert 0.5", "schwellwert 0,5", 16,
                    Broken + "16: „0,5“ ist keine Zahl; Zahlen stehen mit Punkt, etwa 0.25, "
                             "-1e-5, inf, -inf oder nan."},
        DamagedCase{"NanPayloadTooLarge", "schwellwert 0.5", "schwellwert nan(0x10000000000000)",
                    16,
                    Broken + "16: „nan(0x10000000000000)“ liegt außerhalb dessen, was eine Zahl "
                             "(double) fassen kann: Nach nan steht in Klammern 0x1 bis "
                             "0xfffffffffffff."},
        DamagedCase{"RealTooLarge", "schwellwert 0.5", "schwellwert 1e400", 16,
                    Broken + "16: „1e400“ liegt außerhalb dessen, was eine Zahl (double) "
                             "fassen kann."},
        DamagedCase{"ThresholdRow", "schwellwert 0.5", "schwellwerte\n1 2\n3 4 5", 17,
                    Broken + "17: Die Zeile hat 2 Zahlen, erwartet werden 3 für Zeile 1 von 2 "
                             "der Schwellwerte."},
        DamagedCase{"ThresholdRowFarTooLong", "schwellwert 0.5",
                    "schwellwerte\n" + Repeated("0.5 ", 100000) + "\n4 5 6", 17,
                    Broken + "17: Die Zeile hat 100000 Zahlen, erwartet werden 3 für Zeile 1 von 2 "
                             "der Schwellwerte."},
        DamagedCase{"WeightKind", "gewichte gelernt 1", "gewichte gemischt", 18,
                    Broken + "18: Nach „gewichte“ steht entweder „gelernt“ und die Zahl der "
                             "Muster oder „explizit“ allein."},
        DamagedCase{"WeightRow", "gewichte gelernt 1\nmuster 0\n#.#\n.#.\n",
                    "gewichte explizit\n1\n1 2\n1 2\n", 21,
                    Broken + "21: Die Zeile hat 2 Zahlen, erwartet werden 3 für die Gewichte "
                             "von Neuron 3 (Zeile 3 von 5)."},
        DamagedCase{"PseudoInverseInVersion1", "gewichte gelernt 1", "gewichte pseudoinverse 1", 18,
                    Broken + "18: „gewichte pseudoinverse“ steht erst in Dateien der "
                             "Formatversion 2; die erste Zeile dieser Datei nennt die Version 1."},
        DamagedCase{"DenseInVersion1", "gewichte gelernt 1", "gewichte dicht polynom 3 1", 18,
                    Broken + "18: „gewichte dicht“ steht erst in Dateien der Formatversion 2; "
                             "die erste Zeile dieser Datei nennt die Version 1."},
        DamagedCase{"WeightKindInVersion2", "", Version2("gewichte gemischt 1"), 18,
                    Broken + "18: Nach „gewichte“ steht „gelernt“ oder „pseudoinverse“ und die "
                             "Zahl der Muster, „dicht polynom“ und der Grad n oder „dicht "
                             "exponentiell“ und die Schärfe β und dann die Zahl der Muster, oder "
                             "„explizit“ allein."},
        DamagedCase{"PseudoInverseWithoutCount", "", Version2("gewichte pseudoinverse"), 18,
                    Broken + "18: Nach „gewichte pseudoinverse“ muss genau eine Zahl stehen, "
                             "die Zahl der Muster."},
        DamagedCase{"PseudoInverseNegativeCount", "", Version2("gewichte pseudoinverse -1"), 18,
                    Broken + "18: Die Zahl der Muster darf nicht negativ sein, nicht -1."},
        DamagedCase{"DenseKindUnknown", "", Version2("gewichte dicht gauss 3 1"), 18,
                    Broken + "18: Nach „gewichte dicht“ steht „polynom“ und der Grad n oder "
                             "„exponentiell“ und die Schärfe β, dann die Zahl der Muster."},
        DamagedCase{"DenseAlone", "", Version2("gewichte dicht"), 18,
                    Broken + "18: Nach „gewichte dicht“ steht „polynom“ und der Grad n oder "
                             "„exponentiell“ und die Schärfe β, dann die Zahl der Muster."},
        DamagedCase{"DegreeMissing", "", Version2("gewichte dicht polynom 1"), 18,
                    Broken + "18: Nach „gewichte dicht polynom“ müssen genau zwei Zahlen stehen, "
                             "der Grad n und die Zahl der Muster."},
        DamagedCase{"DegreeAndMore", "", Version2("gewichte dicht polynom 3 1 1"), 18,
                    Broken + "18: Nach „gewichte dicht polynom“ müssen genau zwei Zahlen stehen, "
                             "der Grad n und die Zahl der Muster."},
        DamagedCase{"DegreeNotANumber", "", Version2("gewichte dicht polynom drei 1"), 18,
                    Broken + "18: „drei“ ist keine ganze Zahl von -2147483648 bis 2147483647."},
        DamagedCase{"DegreeTooLow", "", Version2("gewichte dicht polynom 1 1"), 18,
                    Broken + "18: Der Grad n muss zwischen 2 und 10 liegen, nicht 1."},
        DamagedCase{"DegreeTooHigh", "", Version2("gewichte dicht polynom 11 1"), 18,
                    Broken + "18: Der Grad n muss zwischen 2 und 10 liegen, nicht 11."},
        DamagedCase{"DegreeNegative", "", Version2("gewichte dicht polynom -3 1"), 18,
                    Broken + "18: Der Grad n muss zwischen 2 und 10 liegen, nicht -3."},
        DamagedCase{"DenseNegativeCount", "", Version2("gewichte dicht polynom 3 -1"), 18,
                    Broken + "18: Die Zahl der Muster darf nicht negativ sein, nicht -1."},
        DamagedCase{"SharpnessMissing", "", Version2("gewichte dicht exponentiell 1"), 18,
                    Broken + "18: Nach „gewichte dicht exponentiell“ müssen genau zwei Werte "
                             "stehen, die Schärfe β und die Zahl der Muster."},
        DamagedCase{"SharpnessZero", "", Version2("gewichte dicht exponentiell 0 1"), 18,
                    Broken + "18: Die Schärfe β muss eine endliche Zahl größer als 0 sein oder "
                             "„N“ für die Zahl der Neuronen, nicht „0“."},
        DamagedCase{"SharpnessNegativeZero", "", Version2("gewichte dicht exponentiell -0 1"), 18,
                    Broken + "18: Die Schärfe β muss eine endliche Zahl größer als 0 sein oder "
                             "„N“ für die Zahl der Neuronen, nicht „-0“."},
        DamagedCase{"SharpnessNegative", "", Version2("gewichte dicht exponentiell -2.5 1"), 18,
                    Broken + "18: Die Schärfe β muss eine endliche Zahl größer als 0 sein oder "
                             "„N“ für die Zahl der Neuronen, nicht „-2.5“."},
        DamagedCase{"SharpnessInfinite", "", Version2("gewichte dicht exponentiell inf 1"), 18,
                    Broken + "18: Die Schärfe β muss eine endliche Zahl größer als 0 sein oder "
                             "„N“ für die Zahl der Neuronen, nicht „inf“."},
        DamagedCase{"SharpnessNaN", "", Version2("gewichte dicht exponentiell nan 1"), 18,
                    Broken + "18: Die Schärfe β muss eine endliche Zahl größer als 0 sein oder "
                             "„N“ für die Zahl der Neuronen, nicht „nan“."},
        DamagedCase{"SharpnessTooLarge", "", Version2("gewichte dicht exponentiell 1e400 1"), 18,
                    Broken + "18: „1e400“ liegt außerhalb dessen, was eine Zahl (double) fassen "
                             "kann."},
        DamagedCase{"SharpnessWithComma", "", Version2("gewichte dicht exponentiell 0,5 1"), 18,
                    Broken + "18: „0,5“ ist keine Zahl; Zahlen stehen mit Punkt, etwa 0.25, "
                             "-1e-5, inf, -inf oder nan."},
        DamagedCase{"SharpnessLowerCaseN", "", Version2("gewichte dicht exponentiell n 1"), 18,
                    Broken + "18: „n“ ist keine Zahl; Zahlen stehen mit Punkt, etwa 0.25, "
                             "-1e-5, inf, -inf oder nan."},
        DamagedCase{"LearnedPatternMissing", "", Version2("gewichte pseudoinverse 2"), 23,
                    Broken + "23: Hier wird „muster“ erwartet, nicht „ende“."},
        DamagedCase{
            "LearnedPatternsCut", "",
            Version2("gewichte dicht exponentiell N 1")
                .substr(0, Version2("gewichte dicht exponentiell N 1").find("muster 0\n#.#") + 9),
            20, Short + "20: Hier endet die Datei; es fehlt noch Zeile 1 von Muster 0."},
        DamagedCase{"CutInsideTheDenseEntry", "",
                    Version2("gewichte dicht polynom 3 1")
                        .substr(0, Version2("gewichte dicht polynom 3 1").find("polynom") + 7),
                    18,
                    Short + "18: Nach „gewichte dicht polynom“ müssen genau zwei Zahlen stehen, "
                            "der Grad n und die Zahl der Muster."},
        DamagedCase{"CutAtALineEnd", "", Cut("##.\n"), 14,
                    Short + "14: Hier endet die Datei; es fehlt noch Zeile 2 von Muster 0."},
        DamagedCase{"CutInsideALine", "", Cut("gelernt 1\nmuster 0\n#."), 20,
                    Short + "20: Die Zeile hat 2 Zeichen, das Gitter aber 3 Spalten."},
        DamagedCase{"CutBeforeTheStepFactor", "", Cut("feldgroesse 20\n"), 5,
                    Short + "5: Hier endet die Datei; es fehlt noch der Schrittfaktor."},
        DamagedCase{"CutBeforeTheState", "", Cut("schrittfaktor 7\n"), 6,
                    Short + "6: Hier endet die Datei; es fehlt noch der Zustand."},
        DamagedCase{"CutBeforeTheThresholds", "", Cut("##.\n...\n"), 15,
                    Short + "15: Hier endet die Datei; es fehlen noch die Schwellwerte."},
        DamagedCase{"CutBeforeTheWeights", "", Cut("schwellwert 0.5\n"), 17,
                    Short + "17: Hier endet die Datei; es fehlen noch die Gewichte."},
        DamagedCase{"CutInsideTheWeights", "gewichte gelernt 1\nmuster 0\n#.#\n.#.\n\nende\n",
                    "gewichte explizit\n1\n", 20,
                    Short + "20: Hier endet die Datei; es fehlen noch die Gewichte von Neuron 2 "
                            "(Zeile 2 von 5)."},
        DamagedCase{"NoEnd", "\nende\n", "\n", 23,
                    Short + "23: Hier endet die Datei; es fehlt noch „ende“."},
        DamagedCase{"AfterTheEnd", "ende\n", "ende\nmehr\n", 24,
                    Broken + "24: Nach „ende“ darf nichts mehr stehen."},
        DamagedCase{"AfterTheEndWithoutLineEnd", "ende\n", "ende\nmehr", 24,
                    Broken + "24: Nach „ende“ darf nichts mehr stehen."},
        DamagedCase{"MoreNeuronsThanANetHolds", "spalten 3\nzeilen 2",
                    "spalten 100000\nzeilen 100000", 3,
                    "beschreibt ein Netz, für das der Speicher nicht reicht: Zeile 3: 100000 × "
                    "100000 Neuronen sind mehr, als ein Netz fassen kann (höchstens "
                    "2147483647)."},
        DamagedCase{"TooWide", "spalten 3", "spalten 2000", 4,
                    "beschreibt ein Gitter, das das Fenster nicht zeigen kann: Zeile 4: 2000 "
                    "Spalten zu 20 Pixeln wären 40000 Pixel breit; das Gitter darf höchstens "
                    "32767 Pixel breit sein."},
        DamagedCase{"TooHigh", "zeilen 2", "zeilen 1639", 4,
                    "beschreibt ein Gitter, das das Fenster nicht zeigen kann: Zeile 4: 1639 "
                    "Zeilen zu 20 Pixeln wären 32780 Pixel hoch; das Gitter darf höchstens 32767 "
                    "Pixel hoch sein."},
        DamagedCase{"FieldSizeWithoutCells", "feldgroesse 20", "feldgroesse 0", 4,
                    "beschreibt ein Gitter, das das Fenster nicht zeigen kann: Zeile 4: Die "
                    "Feldgröße 0 ist zu klein; das Fenster zeigt Gitter ab der Feldgröße 1.",
                    GridLimits{32767, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

/* A network beyond the memory there is: a neuron takes at least its state (4 bytes) and its
   threshold and its state as a double (8 each), so 16 bytes a neuron go beyond. */
TEST(DamagedFileBeyondMemory, GivesItsMessageAndNoValue) {
    // The division rounds down, and the + 1 takes the need above the measured memory. With 16 GiB
    // available this gives 1073741825 neurons.
    const std::uint64_t neurons = AvailableMemory() / 16 + 1;
    constexpr std::uint64_t Side = 46340; // Side * Side <= the most neurons of a network
    // Beyond this a grid 46340 wide would need more than 46340 rows and could pass the int limit
    // on neurons, which has a message of its own. At 16 bytes a neuron the test is skipped from
    // about 32 GiB of available memory on.
    if (neurons > Side * Side)
        GTEST_SKIP() << "more memory than the largest network needs";
    // Rounds up, so that Side * rows is not below the neurons wanted: 1073741825 neurons give
    // 23171 rows.
    const std::uint64_t rows = (neurons + Side - 1) / Side;
    const std::string size = "spalten 3\nzeilen 2\nfeldgroesse 20";
    std::string text = SmallText;
    // At field size 0 the grid measures 0 pixels, so its size on the screen cannot be the reason
    // for the refusal. With 20 pixels a cell, 46340 columns would be far too wide for the window.
    text.replace(text.find(size), size.size(),
                 "spalten 46340\nzeilen " + std::to_string(rows) + "\nfeldgroesse 0");
    try {
        ReadNetFileText(text, "netz.ormasto", WindowLimits);
        ADD_FAILURE() << "read without an error";
    } catch (const StorageError& error) {
        EXPECT_EQ(error.what(), "Die Datei „netz.ormasto“ beschreibt ein Netz, für das der "
                                "Speicher nicht reicht: Zeile 3: Ein Netz von 46340 × " +
                                    std::to_string(rows) +
                                    " Neuronen braucht mehr Speicher, als frei ist.");
        EXPECT_EQ(error.Line(), 3);
    }
}

/* A version-2 file of a 10 x 10 grid whose weights' key line is `weights`. */
std::string TenByTen(const std::string& weights) {
    // Ten rows of ten inactive neurons, used for the state and for pattern 0 alike.
    const std::string grid = Repeated(std::string(10, '.') + "\n", 10);
    // The text stops after the weights' key line, with neither learned patterns nor „ende“. A
    // reader that went on to the patterns would find the file incomplete and report that instead
    // of the memory.
    return "Ormasto-Netz 2\nspalten 10\nzeilen 10\nfeldgroesse 20\nschrittfaktor 7\n\nzustand\n" +
           grid + "\nfundamentalmuster 1\nmuster 0\n" + grid + "\nschwellwert 0.5\n\n" + weights +
           "\n";
}

/* Patterns that take little room in the file and the network (72 + 9 N bytes each), but whose
   pseudo-inverse, learned from the factors of 2 N P reals (16 N P bytes), is beyond the memory
   there is: refused before a pattern is read. */
TEST(DamagedFileBeyondMemory, PseudoInverseOfTooManyPatterns) {
    // With N = 100 a stored pattern takes 72 + 900 = 972 bytes and its share of the factors 1600.
    // The divisor 1250 lies between the two: the patterns alone take about 78 % of the available
    // memory, the factors about 128 %. For 12.5 GB that is 10000001 patterns, with 9.7 GB for the
    // patterns and 16 GB for the factors. Another grid size needs another divisor.
    const auto patterns = AvailableMemory() / 1250 + 1;
    // The file's counts are read as int, so a larger one would be refused as a number out of range
    // before memory mattered.
    if (patterns > std::numeric_limits<int>::max())
        GTEST_SKIP() << "more memory than the most patterns need";
    const std::string text = TenByTen("gewichte pseudoinverse " + std::to_string(patterns));
    // The key line is the last line and ends with a line break, so the number of line breaks is
    // its line number, here 34.
    const int line = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    try {
        ReadNetFileText(text, "netz.ormasto", WindowLimits);
        ADD_FAILURE() << "read without an error";
    } catch (const StorageError& error) {
        EXPECT_EQ(error.what(), "Die Datei „netz.ormasto“ beschreibt ein Netz, für das der "
                                "Speicher nicht reicht: Zeile " +
                                    std::to_string(line) + ": Die Pseudoinverse von " +
                                    std::to_string(patterns) +
                                    " Mustern braucht mehr Speicher, als frei ist.");
        EXPECT_EQ(error.Line(), line);
    }
}

/* As many patterns on one neuron learn in the space of that neuron: nothing of P x P is asked
   for, and the file is read up to its second pattern, which is missing. */
TEST(DamagedFileBeyondMemory, PseudoInverseOfManyPatternsOnFewNeuronsIsNoMemoryProblem) {
    // P is about 2 * sqrt(M / 32) for M bytes available, so P * P doubles would take about M
    // bytes. For 8 GiB the root is 16384 and P is 32769: a P x P table needs slightly more than 8
    // GiB, while 16 N P with the small file's 6 neurons is about 3 MB.
    const auto patterns =
        2 * static_cast<std::uint64_t>(std::sqrt(static_cast<double>(AvailableMemory()) / 32)) + 1;
    if (patterns > std::numeric_limits<int>::max())
        GTEST_SKIP() << "more memory than the most patterns need";
    try {
        ReadNetFileText(Version2("gewichte pseudoinverse " + std::to_string(patterns)),
                        "netz.ormasto", WindowLimits);
        ADD_FAILURE() << "read without an error";
    } catch (const StorageError& error) {
        // The std::string makes this a comparison of contents. Two plain char pointers would be
        // compared by address.
        EXPECT_EQ(error.what(), std::string("Die Datei „netz.ormasto“ ist beschädigt: Zeile 23: "
                                            "Hier wird „muster“ erwartet, nicht „ende“."));
        EXPECT_EQ(error.Line(), 23);
    }
}

} // namespace
} // namespace ormasto
