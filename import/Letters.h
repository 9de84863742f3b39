// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace ormasto {

/* The font the letters are drawn in, as the package fonts-dejavu-core installs it. */
inline const QString LetterFontFile =
    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");

/* Why text cannot become letters, in German for the user: the font file is missing or
   unreadable, or a character is not in it. */
class LetterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/* The user-perceived characters of the text (graphemes: a letter with its combining marks is
   one), in order: the characters that LetterPatterns makes one pattern each of. */
QStringList Graphemes(const QString& text);

/* One pattern for every user-perceived character of the text (a grapheme: a letter with its
   combining marks is one), in order, on a grid of columns x rows: value i = x + y * columns is
   +1 where the character, drawn from fontFile, covers at least half of the cell, else -1. The
   character's ink is scaled, keeping its aspect ratio, to fit the grid less a margin of one cell
   on each side (none on grids under 5 x 5) and centred there; a character without ink (a blank)
   gives a pattern of -1 only.

   Throws before drawing anything: std::invalid_argument for an empty text or a grid under
   3 x 3, LetterError for a missing font or a character the font has no glyph for, std::bad_alloc
   where the patterns' memory cannot be had. Safe on any thread. Once *cancel turns true,
   returns the patterns made so far, fewer than the characters. */
std::vector<std::vector<int>> LetterPatterns(const QString& text, int columns, int rows,
                                             const std::atomic<bool>* cancel = nullptr,
                                             const QString& fontFile = LetterFontFile);

} // namespace ormasto
