/*
 * Compares a company database with the schema script built into the program and brings an older
 * one up to date. The script is the single source: its version mark gives the program's schema
 * version, and its CREATE statements are parsed into objects that upgradeCompanySchema() checks
 * against the system tables. The check functions read whether the database is a company's and
 * which version it has, and requireCompanyDatabase() turns an unfit result into an error.
 * startCompanySession() makes the same check in one round trip and, when the versions match, also
 * sets the history user and cleans up old history.
 */
#include "data/CompanySchema.h"

#include "data/SchemaScript.h"
#include "data/UserAccounts.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "fb/ExecuteOnce.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The statement without the comments before it.
QString withoutLeadingComments(QString s)
{
    // Loops because several comments may stand in a row. A comment that never ends leaves an empty
    // string, which the next pass returns.
    for (;;) {
        s = s.trimmed();
        if (s.startsWith(u"--"_s)) {
            const qsizetype nl = s.indexOf(u'\n');
            s = nl < 0 ? QString() : s.mid(nl + 1);
        } else if (s.startsWith(u"/*"_s)) {
            const qsizetype end = s.indexOf(u"*/"_s);
            s = end < 0 ? QString() : s.mid(end + 2);
        } else {
            return s;
        }
    }
}

QString withoutComments(const QString &s)
{
    // The dot has to match line breaks for block comments of several lines, and the lazy .*? stops
    // at the first end mark, so the text between two comments survives.
    static const QRegularExpression comments(u"/\\*.*?\\*/|--[^\\n]*"_s,
                                             QRegularExpression::DotMatchesEverythingOption);
    return QString(s).remove(comments);
}

struct Object
{
    QString kind; // SEQUENCE, EXCEPTION, TABLE, INDEX, PROCEDURE, TRIGGER
    QString name;
    QString sql;
};

// Keeps the order of the script, which the upgrade relies on when it drops and creates procedures.
QList<Object> scriptObjects()
{
    // Words between CREATE and the kind are skipped: "create unique descending index IX_A on ..."
    // gives the kind INDEX and the name IX_A.
    static const QRegularExpression created(
        u"^CREATE\\s+(?:(?:UNIQUE|ASC|ASCENDING|DESC|DESCENDING)\\s+)*"
        "(SEQUENCE|GENERATOR|EXCEPTION|TABLE|INDEX|PROCEDURE|TRIGGER)\\s+([A-Z0-9_$]+)"_s,
        QRegularExpression::CaseInsensitiveOption);
    QList<Object> out;
    for (const QString &statement : splitSqlScript(companySchemaScript())) {
        const QString s = withoutLeadingComments(statement);
        const QRegularExpressionMatch m = created.match(s);
        // Statements that create none of these kinds, such as inserts or grants, are left out and
        // so play no part in an upgrade.
        if (!m.hasMatch())
            continue;
        QString kind = m.captured(1).toUpper();
        if (kind == u"GENERATOR"_s)
            kind = u"SEQUENCE"_s;
        out.append({kind, m.captured(2).toUpper(), s});
    }
    return out;
}

// Runs a query whose first column is a name. Names are trimmed, as system tables may pad them with
// blanks, and put in upper case to compare with those of scriptObjects().
QSet<QString> names(fb::Attachment &att, fb::Transaction &tr, const QString &sql)
{
    QSet<QString> out;
    fb::Statement st(att, tr, sql);
    st.open();
    while (st.fetch())
        out.insert(st.value(0).toString().trimmed().toUpper());
    return out;
}

// The column definitions of a CREATE TABLE statement, by column name.
QList<QPair<QString, QString>> columnDefinitions(const QString &createTable)
{
    // Comments go first, since a comma or bracket inside one would upset the splitting below.
    const QString s = withoutComments(createTable);
    const qsizetype open = s.indexOf(u'(');
    const qsizetype close = s.lastIndexOf(u')');
    QList<QPair<QString, QString>> out;
    if (open < 0 || close <= open)
        return out;
    const QString body = s.mid(open + 1, close - open - 1);
    // Only a comma outside all brackets ends a column: "TUTAR NUMERIC(15,2), AD VARCHAR(40)" gives
    // two definitions, because the comma in (15,2) is met at depth 1.
    int depth = 0;
    QString part;
    auto flush = [&] {
        const QString def = part.simplified();
        part.clear();
        // A part that begins with one of these words is a table constraint, not a column, and must
        // not reach ALTER TABLE as one.
        const QString first = def.section(u' ', 0, 0).toUpper();
        if (def.isEmpty() || first == u"CONSTRAINT"_s || first == u"PRIMARY"_s || first == u"UNIQUE"_s
            || first == u"FOREIGN"_s || first == u"CHECK"_s)
            return;
        out.append({first, def});
    };
    for (const QChar c : body) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u',' && depth == 0)
            flush();
        else
            part += c;
    }
    // No comma follows the last column, so it is still waiting in part.
    flush();
    return out;
}

} // namespace

int companySchemaVersion()
{
    // Worked out once a run, as the script does not change. With "SURUM = 7;" after the
    // procedure's name the version is 7; a script without the mark counts as 1.
    static const int version = [] {
        static const QRegularExpression mark(u"P_SEMA_SURUMU[^^]*?SURUM\\s*=\\s*(\\d+)\\s*;"_s);
        const QRegularExpressionMatch m = mark.match(companySchemaScript());
        return m.hasMatch() ? m.captured(1).toInt() : 1;
    }();
    return version;
}

CompanyCheck checkCompanyDatabase(fb::Transaction &tr)
{
    // One statement: over a slow link every question to the server costs a round trip.
    // The version procedure is missing in databases older than the version mark, so it
    // is called only where it exists.
    fb::Statement st(tr.attachment(), tr,
                     u"EXECUTE BLOCK RETURNS (TANIMLAR INTEGER, SURUM INTEGER) AS BEGIN "
                     "TANIMLAR = (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TANIMLAR' "
                     "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0); "
                     "SURUM = 1; "
                     "IF (EXISTS (SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P_SEMA_SURUMU')) THEN "
                     "EXECUTE STATEMENT 'SELECT SURUM FROM P_SEMA_SURUMU' INTO SURUM; "
                     "SUSPEND; END"_s);
    st.open();
    CompanyCheck c;
    if (st.fetch()) {
        c.isCompany = st.value(0).toInt() > 0;
        // A null version counts as 1, the same as a database that has no version procedure.
        c.version = st.value(1).isNull() ? 1 : st.value(1).toInt();
    }
    st.close();
    return c;
}

int companySchemaVersionOf(fb::Attachment &att)
{
    fb::Transaction tr(att);
    const int v = checkCompanyDatabase(tr).version;
    tr.commit();
    return v;
}

bool isCompanyDatabase(fb::Attachment &att)
{
    fb::Transaction tr(att);
    const bool found = checkCompanyDatabase(tr).isCompany;
    tr.commit();
    return found;
}

// An older version passes here, because it can be upgraded; only a newer one is refused. The table
// is tested first, as the version says nothing about a database that is not a company's.
void requireCompanyDatabase(const CompanyCheck &c)
{
    if (!c.isCompany)
        throw fb::Error(u"Bu veri tabanı bir firma veri tabanı değil (firma ayarları tablosu TANIMLAR yok). Firma "
                        "tanımındaki veri tabanı adını denetleyiniz."_s);
    if (c.version > companySchemaVersion())
        throw fb::Error(u"Bu firma veri tabanı programın daha yeni bir sürümüyle hazırlanmış (şema sürümü %1, "
                        "programınki %2). Programı güncelledikten sonra yeniden deneyiniz."_s.arg(c.version)
                            .arg(companySchemaVersion()));
}

SessionStart startCompanySession(fb::Transaction &tr, const QString &historyUser)
{
    // The version procedure and the clean-up are called through EXECUTE STATEMENT: an
    // older database has neither, and the block must still prepare there. A clean-up
    // that another user's at the same time holds up is undone and tried at the next sign-in.
    const QString user = historyUser.trimmed();
    // An empty user name is sent as NULL, and the block then leaves the session's history user
    // unset.
    const QVariantList r = fb::executeOnce(
        tr,
        u"EXECUTE BLOCK (KULLANICI VARCHAR(200) CHARACTER SET UTF8 = ?, "
        "PROGRAM_SURUMU INTEGER = ?) "
        "RETURNS (TANIMLAR INTEGER, SURUM INTEGER, SILINEN INTEGER, ROL VARCHAR(63)) AS "
        "DECLARE VARIABLE X INTEGER; BEGIN "
        "ROL = TRIM(CURRENT_ROLE); "
        "TANIMLAR = (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TANIMLAR' "
        "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0); "
        "SURUM = 1; SILINEN = NULL; "
        "IF (EXISTS (SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P_SEMA_SURUMU')) THEN "
        "EXECUTE STATEMENT 'SELECT SURUM FROM P_SEMA_SURUMU' INTO SURUM; "
        "IF (TANIMLAR > 0 AND SURUM = PROGRAM_SURUMU) THEN BEGIN "
        "IF (KULLANICI IS NOT NULL) THEN X = RDB$SET_CONTEXT('USER_SESSION', 'KV_KULLANICI', KULLANICI); "
        "SILINEN = -1; "
        "BEGIN EXECUTE STATEMENT 'SELECT SILINEN FROM P_GECMIS_TEMIZLE' INTO SILINEN; "
        "WHEN ANY DO SILINEN = -1; END "
        "END "
        "SUSPEND; END"_s,
        {user.isEmpty() ? QVariant() : QVariant(user), companySchemaVersion()},
        {fb::Returned::integer(), fb::Returned::integer(), fb::Returned::integer(), fb::Returned::text(63)});
    SessionStart c;
    c.isCompany = r[0].toInt() > 0;
    c.version = r[1].isNull() ? 1 : r[1].toInt();
    // SILINEN stays null unless the table exists and the versions match, so null means the session
    // was not started. With the database at version 5 and the program at 6, started is false and
    // version is 5, which tells the caller what is wrong. A clean-up that failed gives -1 with
    // started true.
    c.started = !r[2].isNull();
    c.historyRemoved = c.started ? r[2].toInt() : -1;
    c.role = r[3].toString().trimmed();
    return c;
}

void requireCompanyDatabase(fb::Attachment &att)
{
    fb::Transaction tr(att);
    requireCompanyDatabase(checkCompanyDatabase(tr));
    tr.commit();
}

// Returns true only when it changed the schema. The structural changes share one transaction, so a
// statement that fails takes the earlier ones back with it.
bool upgradeCompanySchema(fb::Attachment &att)
{
    // A newer database also ends here with false; refusing it is left to requireCompanyDatabase().
    if (companySchemaVersionOf(att) >= companySchemaVersion())
        return false;
    fb::Transaction tr(att);
    try {
        {
            fb::Statement others(att, tr,
                                 u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                 "AND MON$SYSTEM_FLAG = 0"_s);
            // The query leaves out this connection and the server's own system ones, so any count
            // above zero means somebody else is connected.
            others.executeSingleton();
            if (others.value(0).toInt() > 0)
                throw fb::Error(
                    u"Bu firmanın veri tabanı programın önceki bir sürümüyle hazırlanmış ve güncellenmesi gerekiyor; "
                    "güncelleme, veri tabanına başka kimse bağlı değilken yapılır. Diğer kullanıcılar programdan "
                    "çıktıktan sonra yeniden girin."_s);
        }
        // The existing names are read before anything changes, so the steps below decide by the
        // database as it was found.
        const QList<Object> objects = scriptObjects();
        const QSet<QString> sequences =
            names(att, tr, u"SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s);
        const QSet<QString> exceptions = names(att, tr, u"SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS"_s);
        const QSet<QString> tables =
            names(att, tr, u"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s);
        const QSet<QString> indexes = names(att, tr, u"SELECT RDB$INDEX_NAME FROM RDB$INDICES"_s);
        const QSet<QString> procedures = names(att, tr, u"SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES"_s);
        const QSet<QString> triggers =
            names(att, tr, u"SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s);

        // What holds data is only ever added to.
        for (const Object &o : objects) {
            if ((o.kind == u"SEQUENCE"_s && !sequences.contains(o.name))
                || (o.kind == u"EXCEPTION"_s && !exceptions.contains(o.name))
                || (o.kind == u"TABLE"_s && !tables.contains(o.name))) {
                fb::executeImmediate(tr, o.sql);
            } else if (o.kind == u"TABLE"_s) {
                // An existing table only gains the columns it lacks. A column whose definition
                // differs from the script keeps its old one, so a changed type does not reach
                // older databases this way.
                const QSet<QString> columns = names(
                    att, tr,
                    u"SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1'"_s.arg(o.name));
                for (const auto &[column, definition] : columnDefinitions(o.sql))
                    if (!columns.contains(column))
                        fb::executeImmediate(tr, u"ALTER TABLE %1 ADD %2"_s.arg(o.name, definition));
            }
        }
        // The computations are made anew: the triggers first, as they call the procedures.
        for (const Object &o : objects)
            if (o.kind == u"TRIGGER"_s && triggers.contains(o.name))
                fb::executeImmediate(tr, u"DROP TRIGGER "_s + o.name);
        // Goes backwards through the script, so that a procedure is dropped before the earlier
        // ones it may call. Procedures and triggers that the script does not name are left alone.
        for (auto it = objects.crbegin(); it != objects.crend(); ++it)
            if (it->kind == u"PROCEDURE"_s && procedures.contains(it->name))
                fb::executeImmediate(tr, u"DROP PROCEDURE "_s + it->name);
        // Comes after the tables, as an index, procedure or trigger may use a column that was only
        // just added. Existing indexes are kept, while procedures and triggers are created again
        // in script order.
        for (const Object &o : objects)
            if ((o.kind == u"INDEX"_s && !indexes.contains(o.name)) || o.kind == u"PROCEDURE"_s
                || o.kind == u"TRIGGER"_s)
                fb::executeImmediate(tr, o.sql);
        tr.commit();
        // Procedures made anew have lost their grants; new tables have none yet.
        fb::Transaction grants(att);
        UserAccounts::grantCompanyAccess(grants);
        grants.commit();
    } catch (...) {
        // An error from the rollback is swallowed, so that the caller gets the one that stopped
        // the upgrade.
        try {
            tr.rollback();
        } catch (const fb::Error &) {
        }
        throw;
    }
    return true;
}

} // namespace kv
