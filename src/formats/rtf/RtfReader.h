#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace kv {

// Reads Rich Text Format into doc, replacing its content: text in any Windows code
// page (\ansicpg, per-font \fcharset, \uN), character and paragraph formatting,
// bullet and numbered lists, PNG/JPEG pictures, hyperlink fields; table cells come
// as tab-separated text with one paragraph per row. Unknown control words and
// destinations are skipped. Damaged or hostile input never fails: whatever text
// can be recovered is put in, and false is returned with a Turkish *warning.
// Data that is not RTF at all is put in as plain text (UTF-8, else Windows-1254).
// Unescaped bytes above ASCII are read as UTF-8 when the whole input is valid UTF-8,
// else in the code page in force.
bool readRtf(const QByteArray &rtf, QTextDocument *doc, QString *warning = nullptr);

// The same for RTF that has already been decoded into text (a text column): any
// character outside ASCII is taken as it is, not as a code-page byte.
bool readRtf(const QString &rtf, QTextDocument *doc, QString *warning = nullptr);

// True when the data starts as an RTF document ("{\rtf" after blanks).
bool isRtf(const QByteArray &data);

// The text of an RTF document, paragraphs separated by '\n'.
QString rtfToPlainText(const QByteArray &rtf);

} // namespace kv
