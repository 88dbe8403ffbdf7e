#pragma once

#include <QString>
#include <QStringList>

namespace fb {

// A statement written with :NAME parameters, turned into positional '?'.
// Colons inside string literals, quoted identifiers and comments are text.
struct ParsedSql
{
    QString sql;         // with '?' in place of each parameter
    QStringList names;   // upper-case name of each position, in order
};

ParsedSql parseNamedParams(const QString &sql);

// The statement without its trailing top-level ORDER BY clause (used to wrap
// a select as a derived table narrowed to one row).
QString stripTrailingOrderBy(const QString &sql);

// A string as an SQL literal: in single quotes, each quote inside doubled.
QString sqlLiteral(const QString &text);

// True for a plain SQL identifier (letters, digits, '_', '$', starting with a letter).
bool isPlainIdentifier(const QString &name);

} // namespace fb
