// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class QTextDocument;

namespace ormasto {

/* The font of a message: the box's own, or the system's fixed-pitch font, in which the columns
   of a matrix text line up. */
enum class MessageFont { Proportional, FixedPitch };

/* A text made ready for ShowMessage. For a long text this builds the document of its view,
   which takes seconds for the weight text of a large grid; it may be made on any thread and is
   then shown on the user-interface thread. */
class PreparedMessage {
public:
    explicit PreparedMessage(QString text, MessageFont font = MessageFont::Proportional);
    PreparedMessage(PreparedMessage&&) noexcept;
    PreparedMessage& operator=(PreparedMessage&&) noexcept;
    ~PreparedMessage();

private:
    friend void ShowMessage(PreparedMessage message);

    QString Text;
    MessageFont Font = MessageFont::Proportional;
    QString Shown; // null where the view shows Text as it is
    qsizetype Lines = 1;
    qsizetype LongestStart = 0;
    qsizetype LongestLength = 0;             // without its line end
    std::unique_ptr<QTextDocument> Document; // set for a text that scrolls in the view
};

/* Modal box captioned "Ormasto" with the text and one "OK" button, centred on the screen.
   Ctrl+C copies the whole text. Long texts, up to the weight text of a large grid, scroll in a
   plain-text view; "\r\n" ends a line. A line of more than a million characters, which the
   view cannot lay out, is shown cut, with a note below the text. */
void ShowMessage(const QString& text, MessageFont font = MessageFont::Proportional);
void ShowMessage(PreparedMessage message);

} // namespace ormasto
