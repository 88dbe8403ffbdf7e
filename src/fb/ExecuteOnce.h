#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace fb {

class Transaction;

// The shape of one value a statement answers with, given by the caller instead of
// learned from a prepare.
struct Returned
{
    enum class Kind { Integer, Text };
    Kind kind = Kind::Integer;
    unsigned chars = 0; // for text
    static Returned integer() { return {}; }
    static Returned text(unsigned chars) { return {Kind::Text, chars}; }
};

// Runs a statement that answers with one row (an EXECUTE BLOCK with one SUSPEND) by
// sending its text, its parameters and the shape of the answer in one request: nothing
// is prepared, so over a slow link it costs one round trip where a prepare and an
// execution cost two. Parameters are positional (?): text goes as UTF-8, integers as
// BIGINT, a null QVariant as NULL, and the server converts them to the statement's own
// types. A statement that gives no row is an error.
QVariantList executeOnce(Transaction &tr, const QString &sql, const QVariantList &params,
                         const QList<Returned> &returns);

} // namespace fb
