#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace kv::mail {

// A header text as mail requires it: plain ASCII stays as it is, anything else becomes
// UTF-8 encoded words (RFC 2047) of at most 75 characters each, never splitting a letter.
QByteArray encodeHeaderText(const QString &text);
// "Name <address>" with the name encoded as above (just the address without a name).
QByteArray mailbox(const QString &name, const QString &address);

// The addresses of a To or Cc box: separated by commas, semicolons or line breaks,
// blanks trimmed, empty entries left out. Entries that are no plain address
// (local@domain, no blanks or angle brackets) go to invalid.
QStringList parseAddresses(const QString &text, QStringList *invalid = nullptr);
bool isAddress(const QString &address);

// The template text with each [FIELD] of fields replaced by its value; unknown
// fields stay as they are written.
QString fillTemplate(const QString &text, const QHash<QString, QString> &fields);

// A file name made of a document number: characters a file name cannot hold become "_".
QString fileNameFor(const QString &documentNumber, const QString &extension);

} // namespace kv::mail
