// SPDX-License-Identifier: GPL-3.0-or-later
#include "Samples.h"
#include "platform/Memory.h"
#include "storage/NetFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ormasto {
namespace {

using namespace std::string_literals;

/* The small file with `from` replaced by `to` once, or, where `from` is empty, the text `to`. */
struct DamagedCase {
    const char* name;
    std::string from;
    std::string to;
    int line;
    std::string message;
    GridLimits limits = WindowLimits;
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Damaged(const DamagedCase& c) {
    if (c.from.empty())
        return c.to;
    std::string text = SmallText;
    const std::size_t at = text.find(c.from);
    EXPECT_NE(at, std::string::npos) << c.from;
    return text.replace(at, c.from.size(), c.to);
}

std::string Cut(std::string_view after) {
    const std::string text = SmallText;
    return text.substr(0, text.find(after) + after.size());
}

std::string Repeated(std::string_view part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, GivesItsMessageAndNoValue) {
    try {
        ReadNetFileText(Damaged(GetParam()), "netz.ormasto", GetParam().limits);
        ADD_FAILURE() << "read without an error";
    } catch (const StorageError& error) {
        EXPECT_EQ(error.what(), "Die Datei „netz.ormasto“ " + GetParam().message);
        EXPECT_EQ(error.Line(), GetParam().line);
    }
}

const std::string Broken = "ist beschädigt: Zeile ";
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
        DamagedCase{"NewerVersion", "Ormasto-Netz 1", "Ormasto-Netz 2", 1,
                    "stammt von einer neueren Ormasto-Version: Zeile 1: Sie hat die "
                    "Formatversion 2, diese Ormasto-Version liest nur die Version 1."},
        DamagedCase{"HugeVersion", "Ormasto-Netz 1", "Ormasto-Netz 1" + std::string(100000, '0'), 1,
                    "stammt von einer neueren Ormasto-Version: Zeile 1: Sie hat die "
                    "Formatversion 1" +
                        std::string(39, '0') +
                        " …, diese Ormasto-Version liest nur die Version 1."},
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
    const std::uint64_t neurons = AvailableMemory() / 16 + 1;
    constexpr std::uint64_t Side = 46340; // Side * Side <= the most neurons of a network
    if (neurons > Side * Side)
        GTEST_SKIP() << "more memory than the largest network needs";
    const std::uint64_t rows = (neurons + Side - 1) / Side;
    const std::string size = "spalten 3\nzeilen 2\nfeldgroesse 20";
    std::string text = SmallText;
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

} // namespace
} // namespace ormasto
