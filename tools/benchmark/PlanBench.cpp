/*
 * Gathers the SQL behind the main window's lists, the reports and the analysis views, asks the
 * database for the plan of each, and notes which sizeable tables are read in natural order.
 * listPlans first builds a list of name and SQL pairs, for the main window by applying its filters
 * and reading the statement back from the dataset. A plan names tables by alias, so tablesByAlias
 * turns the alias back into a table before its rows are counted. The counts are kept for the whole
 * run, because many statements share the same tables.
 */
#include "PlanBench.h"

#include "BenchSession.h"

#include "app/Ana_Form.h"
#include "fb/Statement.h"
#include "followup/Fiyat_Analiz.h"
#include "followup/Rapor_Filtre.h"
#include "followup/Raporlar.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// Table names by the alias a statement gives them (a table without an alias by its own name).
QHash<QString, QString> tablesByAlias(const QString &sql)
{
    // "FROM TEKLIF T" captures TEKLIF and T, and "LEFT JOIN REHBER ON" captures REHBER and ON. The
    // lookahead refuses name characters as well as a dot; otherwise "FROM AB.C" could still match
    // by giving back a letter and taking A as the table.
    static const QRegularExpression re(
        // Not "EXTRACT(MONTH FROM T.TARIH)": a name followed by a dot is a column.
        u"\\b(?:FROM|JOIN)\\s+([A-Z_][A-Z0-9_$]*)(?![A-Z0-9_$]|\\s*\\.)(?:\\s+(?:AS\\s+)?([A-Z_][A-Z0-9_$]*))?"_s,
        QRegularExpression::CaseInsensitiveOption);
    // Words that can follow a table without an alias. Without this list "FROM TEKLIF WHERE" would
    // record WHERE as an alias of TEKLIF.
    static const QStringList keywords = {u"LEFT"_s,  u"RIGHT"_s, u"INNER"_s, u"OUTER"_s, u"JOIN"_s,
                                         u"ON"_s,    u"WHERE"_s, u"GROUP"_s, u"ORDER"_s, u"FULL"_s,
                                         u"CROSS"_s, u"UNION"_s, u"ROWS"_s,  u"PLAN"_s};
    QHash<QString, QString> out;
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        const QString table = m.captured(1).toUpper();
        // The table is also entered under its own name, for plans that show it that way. An alias
        // used twice in one statement keeps the table found last.
        out.insert(table, table);
        const QString alias = m.captured(2).toUpper();
        if (!alias.isEmpty() && !keywords.contains(alias))
            out.insert(alias, table);
    }
    return out;
}

} // namespace

std::vector<StatementPlan> listPlans(const QString &dbPath, const QString &programFolder, qint64 largeRows)
{
    Session session(dbPath, programFolder);
    kv::TFrm_DataModule &dm = session.dm;

    QList<QPair<QString, QString>> statements;
    {
        // The main window's lists as its status trees build them.
        kv::TFrm_Ana_Form w;
        // Each filter call changes the statement the dataset holds, so the SQL is copied into the
        // list before the next filter is applied.
        w.applyQuotationFilter(QString());
        statements.append({u"Teklif listesi, tümü (quotations, all)"_s, dm.Tbl_Teklif_Liste->selectSql()});
        w.applyQuotationFilter(u"BEKLEMEDE"_s);
        statements.append({u"Teklif listesi, bir durum (quotations, one status)"_s, dm.Tbl_Teklif_Liste->selectSql()});
        w.applyOrderFilter(QString());
        statements.append({u"Sipariş listesi, tümü (orders, all)"_s, dm.Tbl_Siparis_Liste->selectSql()});
        w.applyOrderFilter(u"1"_s);
        statements.append({u"Sipariş listesi, bir durum (orders, one status)"_s, dm.Tbl_Siparis_Liste->selectSql()});
        dm.Tbl_Teklif_Liste->close();
        dm.Tbl_Siparis_Liste->close();
    }
    const QList<QPair<kv::ReportKind, QString>> kinds = {
        {kv::ReportKind::Quotations, u"Teklif raporu"_s},
        {kv::ReportKind::QuotationLines, u"Teklif satır raporu"_s},
        {kv::ReportKind::Orders, u"Sipariş raporu"_s},
        {kv::ReportKind::OrderLines, u"Sipariş satır raporu"_s},
        {kv::ReportKind::Deliveries, u"Teslimat raporu"_s},
    };
    for (const auto &[kind, name] : kinds) {
        statements.append({name, kv::TFrm_Raporlar::selectSql(kind, kv::ReportRestriction::None, true)});
        statements.append({name + u", müşteriye (of a customer)"_s,
                           kv::TFrm_Raporlar::selectSql(kind, kv::ReportRestriction::Customer, false)});
        // The product variant is asked only of the line and delivery reports. The five kinds
        // therefore give 5 x 2 + 3 = 13 statements.
        if (kind != kv::ReportKind::Quotations && kind != kv::ReportKind::Orders)
            statements.append({name + u", ürüne (of a product)"_s,
                               kv::TFrm_Raporlar::selectSql(kind, kv::ReportRestriction::Product, false)});
    }
    for (int v = 0; v < kv::TFrm_Analiz::ViewCount; ++v)
        statements.append({u"Analiz: "_s + kv::TFrm_Analiz::viewName(v), kv::TFrm_Analiz::selectSql(v)});
    statements.append({u"Ürün fiyat analizi (price analysis)"_s, kv::TFrm_Fiyat_Analiz::selectSql(true)});

    QHash<QString, qint64> rowsOf;
    // Counts a table at its first use and answers later calls from rowsOf. An unknown name gives
    // -1, and that is stored too, so it is not looked up again.
    auto rows = [&](const QString &table) {
        auto it = rowsOf.constFind(table);
        if (it != rowsOf.constEnd())
            return *it;
        // A name the plan shows may be an alias this reading did not resolve: no table, no count.
        fb::Statement known(dm.IBDatabase, dm.IBTransaction,
                            u"SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N"_s);
        known.setParam(u"N"_s, table);
        qint64 n = -1;
        if (known.executeSingleton()) {
            // A table name cannot be a parameter, so it is written into the SQL. The lookup above
            // has to succeed first, since preparing a count over a name that is no table would
            // fail.
            fb::Statement count(dm.IBDatabase, dm.IBTransaction, u"SELECT COUNT(*) FROM %1"_s.arg(table));
            count.executeSingleton();
            n = count.value(0).toLongLong();
        }
        return *rowsOf.insert(table, n);
    };

    std::vector<StatementPlan> out;
    static const QRegularExpression natural(u"([A-Z_][A-Z0-9_$]*) NATURAL"_s);
    for (const auto &[name, sql] : std::as_const(statements)) {
        StatementPlan p;
        p.name = name;
        fb::Statement st(dm.IBDatabase, dm.IBTransaction, sql);
        // simplified() turns line breaks and runs of blanks into one space, which the pattern for
        // NATURAL relies on.
        p.plan = st.plan().simplified();
        const QHash<QString, QString> tables = tablesByAlias(sql);
        for (auto it = natural.globalMatch(p.plan); it.hasNext();) {
            const QString alias = it.next().captured(1);
            const QString table = tables.value(alias, alias);
            // With largeRows at 1000, a table of 1000 rows is left out and one of 1001 is noted as
            // "NAME (1001)". An unresolved name is noted as "NAME (?)" so that it does not vanish
            // from the result.
            if (const qint64 n = rows(table); n > largeRows)
                p.naturalScans << u"%1 (%2)"_s.arg(table).arg(n);
            else if (n < 0)
                p.naturalScans << u"%1 (?)"_s.arg(table);
        }
        out.push_back(p);
    }
    return out;
}

} // namespace bench
