/*
 * Holds the database scripts built into the program, splits a script into statements and runs them
 * one by one. The splitter walks the text once, passing over quoted text and comments as whole
 * pieces so that a terminator inside them ends nothing. The company script is assembled from a
 * resource and generated triggers, and relies on the SET TERM handling here.
 */
#include "data/SchemaScript.h"

#include "data/DocumentTriggers.h"
#include "data/HistoryTriggers.h"

#include "fb/Error.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kv {

QStringList splitSqlScript(const QString &script)
{
    QStringList out;
    QString term = u";"_s;
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    static const QRegularExpression setTerm(u"^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    // Ends the statement collected so far. A SET TERM changes the terminator and is not passed on,
    // as it is no SQL the server knows; empty statements vanish, so doubled terminators do no
    // harm.
    auto flush = [&] {
        const QString stmt = current.trimmed();
        current.clear();
        if (stmt.isEmpty())
            return;
        const QRegularExpressionMatch m = setTerm.match(stmt);
        if (m.hasMatch()) {
            term = m.captured(1);
            return;
        }
        out << stmt;
    };
    while (i < n) {
        const QChar c = script[i];
        // A doubled quote stays inside the text, so 'a'';b' is one piece. An unclosed quote takes
        // the rest of the script.
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += QStringView(script).mid(i, qMin(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        // A comment before a statement is dropped, which lets the anchored SET TERM and COMMIT
        // patterns still match the statement after it. The line break itself is left for the next
        // round.
        if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            qsizetype j = script.indexOf(u'\n', i);
            if (j < 0)
                j = n;
            // Comments inside a statement body are kept (they are harmless to the server).
            if (!current.trimmed().isEmpty())
                current += QStringView(script).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            qsizetype j = script.indexOf(u"*/"_s, i + 2);
            j = j < 0 ? n : j + 2;
            if (!current.trimmed().isEmpty())
                current += QStringView(script).mid(i, j - i);
            i = j;
            continue;
        }
        // Compared by length, as a terminator may have several characters.
        if (QStringView(script).mid(i, term.size()) == term) {
            flush();
            i += term.size();
            continue;
        }
        current += c;
        ++i;
    }
    // The last statement may lack its terminator.
    flush();
    return out;
}

void runSqlScript(fb::Transaction &tr, const QString &script)
{
    static const QRegularExpression commitRe(u"^COMMIT(\\s+WORK)?$"_s, QRegularExpression::CaseInsensitiveOption);
    for (const QString &stmt : splitSqlScript(script)) {
        if (commitRe.match(stmt).hasMatch()) {
            tr.commitRetaining();
            continue;
        }
        // What ran before a failure stays committed, including work already pending in tr on
        // entry. The error carries at most 400 characters of the statement.
        try {
            fb::executeImmediate(tr, stmt);
            tr.commitRetaining();
        } catch (const fb::Error &e) {
            throw e.withMessage(e.message() + u"\n\n"_s + stmt.left(400));
        }
    }
}

static QString readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw fb::Error(u"Şema dosyası okunamadı: %1"_s.arg(path));
    return QString::fromUtf8(f.readAll());
}

QString registrySchemaScript() { return readResource(u":/schema/registry.sql"_s); }
QString companySchemaScript()
{
    // The document triggers are made from one pattern for both kinds, the history triggers
    // from their table of columns: both after the procedures they call.
    return readResource(u":/schema/company.sql"_s) + documentTriggerScript() + history::triggerScript();
}
QString companyDefaultsScript() { return readResource(u":/schema/company_defaults.sql"_s); }

} // namespace kv
