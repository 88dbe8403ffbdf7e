/*
 * Scans SQL text character by character, without a full parser, to turn :NAME parameters into '?',
 * cut a final ORDER BY, check identifiers and quote literals. Both scanners ask skipQuoted first
 * at each position, so text in quotes or comments is not taken for a parameter, a parenthesis or a
 * keyword. The functions share no state and leave their input unchanged.
 */
#include "fb/SqlParams.h"

using namespace Qt::StringLiterals;

namespace fb {

namespace {

bool isIdentStart(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool isIdentChar(QChar c) { return isIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'$'; }

// Calls visit(i) for every character outside literals and comments; returns the index
// where the scan may continue after skipping a literal or comment starting at i.
qsizetype skipQuoted(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == u'\'' || c == u'"') {
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) { // doubled quote inside the literal
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unterminated literal runs to the end of the text, so the caller's scan still ends.
        return n;
    }
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
        qsizetype j = s.indexOf(u'\n', i);
        // The newline is left for the caller, which treats it as an ordinary character.
        return j < 0 ? n : j;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        qsizetype j = s.indexOf(u"*/"_s, i + 2);
        return j < 0 ? n : j + 2;
    }
    // An unchanged index means nothing starts here, so the caller must advance by itself.
    return i;
}

} // namespace

ParsedSql parseNamedParams(const QString &sql)
{
    ParsedSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = skipQuoted(sql, i);
        if (skipped != i) {
            out.sql += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        // "A = :id OR B = :id" becomes "A = ? OR B = ?" with names ID, ID: a repeated name is
        // listed once for each position. A colon before a digit or a space is copied as text.
        if (c == u':' && i + 1 < n && isIdentStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += u'?';
            i = j;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

QString stripTrailingOrderBy(const QString &sql)
{
    // Find the last "ORDER BY" at parenthesis depth 0, outside literals and comments.
    const qsizetype n = sql.size();
    int depth = 0;
    // A later match overwrites an earlier one. In "OVER (ORDER BY X)" the depth is 1, so that
    // clause does not count.
    qsizetype lastOrder = -1;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = skipQuoted(sql, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && (c == u'o' || c == u'O') && (i == 0 || !isIdentChar(sql[i - 1]))
                 && QStringView(sql).mid(i, 5).compare(u"ORDER"_s, Qt::CaseInsensitive) == 0
                 && (i + 5 >= n || !isIdentChar(sql[i + 5]))) {
            qsizetype j = i + 5;
            while (j < n && sql[j].isSpace())
                ++j;
            if (QStringView(sql).mid(j, 2).compare(u"BY"_s, Qt::CaseInsensitive) == 0
                && (j + 2 >= n || !isIdentChar(sql[j + 2])))
                lastOrder = i;
        }
        ++i;
    }
    // Everything after the last match goes too, including a ROWS clause that follows the sort.
    // Without a match the text comes back untrimmed.
    return lastOrder < 0 ? sql : sql.left(lastOrder).trimmed();
}

bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty() || !isIdentStart(name[0]))
        return false;
    for (QChar c : name)
        if (!isIdentChar(c))
            return false;
    return true;
}

QString sqlLiteral(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', u"''"_s) + u'\'';
}

} // namespace fb
