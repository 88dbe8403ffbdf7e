#pragma once

#include <QByteArray>

class QTextDocument;

namespace kv {

// Writes doc as RTF that RichEdit, Word and LibreOffice read: fonts, sizes, bold,
// italic, underline, strike-through, colours, alignment, indents, spacing, bullet
// and numbered lists (old-style \pn with a \pntext label, so readers without list
// support still show the label), line breaks, tabs, links and pictures (PNG).
// The output is 7-bit ASCII: \ansicpg1254 with every character Windows-1254 has
// (Turkish letters, €, ‰ ...) as \'xx, and any other character as \uN with a '?'
// fallback (\uc1); every font is declared \fcharset162 (Turkish).
QByteArray writeRtf(const QTextDocument *doc);

} // namespace kv
