/*
 * Measures what inserting and editing quotation lines costs on a Firebird server, in milliseconds
 * and in network round trips. The local database is copied into the server's folder and a data
 * module connects to that copy through a TcpRelay, so trip counts are differences between two
 * readings of the relay's running counter. One quotation is opened, lines are posted to it and
 * then some are edited, and everything is gathered in one PostFigures. Cleanup relies on scope
 * order: the data module goes first, then the relay, then the copied file.
 */
#include "PostBench.h"

#include "TcpRelay.h"
#include "data/datamodul.h"
#include "fb/Error.h"
#include "fb/SqlParams.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// The header select narrowed to one quotation, the way the editor opens one.
QString singleQuotationSql(const QString &sql)
{
    static const QRegularExpression plainHeader(u"\\bFROM\\s+TEKLIF\\s+T\\b"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression whereOrOrder(u"\\b(WHERE|ORDER\\s+BY)\\b"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
    // Appending works only without a WHERE or ORDER BY: "SELECT * FROM TEKLIF T" becomes "SELECT *
    // FROM TEKLIF T WHERE T.ID = :ID". Any other statement is wrapped as a derived table, since a
    // second WHERE, or one after ORDER BY, is not valid SQL.
    if (plainHeader.match(sql).hasMatch() && !whereOrOrder.match(sql).hasMatch())
        return sql + u" WHERE T.ID = :ID"_s;
    return u"SELECT * FROM ("_s + fb::stripTrailingOrderBy(sql) + u") KV_B WHERE KV_B.ID = :ID"_s;
}

// The copy belongs to the user running the benchmark, so it is handed to the firebird account,
// with read and write for owner and group. Throws if that account exists but the ownership cannot
// be changed.
void shareWithServerUser(const QString &path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    const passwd *pw = getpwnam("firebird");
    if (!pw)
        return; // no such user: the server runs as someone who can already read our files
    const QByteArray p = QFile::encodeName(path);
    if (chown(p.constData(), pw->pw_uid, pw->pw_gid) != 0)
        throw fb::Error(
            u"Veri tabanı firebird kullanıcısına verilemedi (chown, root gerekir): %1"_s.arg(path));
}

} // namespace

PostFigures measureLinePosts(const QString &localDatabase, const ServerTarget &server, const Generated &data,
                             int posts, bool keepCopy)
{
    // The middle quotation is indexed and the product index is taken modulo the list size below,
    // so neither list may be empty.
    if (data.quotationIds.empty() || data.products.empty())
        throw fb::Error(u"Ölçüm için en az bir teklif ve bir ürün gerekli."_s);
    const QString host = server.hostName();
    const quint16 port = server.port();

    PostFigures f;
    f.databasePath = QDir(server.folder).absoluteFilePath(u"KV_BENCHMARK.FDB"_s);
    // QFile::copy does not overwrite, so a copy kept by an earlier run has to go first.
    QFile::remove(f.databasePath);
    if (!QFile::copy(localDatabase, f.databasePath))
        throw fb::Error(u"Veri tabanı sunucu klasörüne kopyalanamadı: %1"_s.arg(f.databasePath));
    // Declared before the relay and the data module, so its destructor runs after theirs, also
    // when something below throws.
    struct RemoveCopy
    {
        QString path;
        bool keep;
        ~RemoveCopy()
        {
            if (!keep)
                QFile::remove(path);
        }
    } removeCopy{f.databasePath, keepCopy};
    shareWithServerUser(f.databasePath);

    TcpRelay relay(host, port);
    const quint16 relayPort = relay.start();
    {
        kv::TFrm_DataModule dm;
        dm.connectToPath(
            {u"127.0.0.1/%1:%2"_s.arg(relayPort).arg(f.databasePath), u"SYSDBA"_s, server.password});
        kv::Dataset *head = dm.Tbl_Teklif;
        kv::Dataset *lines = dm.Tbl_Teklif_Satir;

        f.quotationId = data.quotationIds[data.quotationIds.size() / 2];
        head->setSelectSql(singleQuotationSql(head->selectSql()));
        head->setParam(u"ID"_s, f.quotationId);
        quint64 r = relay.roundTrips();
        head->open();
        lines->open();
        f.openTrips = relay.roundTrips() - r;
        if (head->rowCount() != 1)
            throw fb::Error(u"Teklif %1 sunucudaki kopyada bulunamadı."_s.arg(f.quotationId));
        f.linesBefore = lines->rowCount();
        f.headerTotalBefore = head->value(u"GENEL_TOPLAM"_s);
        const QVariant currency = head->value(u"PARA_BIRIMI"_s);
        const QVariant rate = head->value(u"UYGULANAN_KUR"_s);
        const QVariant date = head->value(u"TARIH"_s);

        for (int i = 0; i < posts; ++i) {
            // The stride is prime, so products repeat only after all were used, unless their
            // number is a multiple of it. With 1000 products the first indexes are 0, 919 and 838.
            const Product &p = data.products[(static_cast<size_t>(i) * 7919u) % data.products.size()];
            r = relay.roundTrips();
            lines->append();
            f.appendTrips.push_back(relay.roundTrips() - r);
            lines->setValue(u"TEKLIF_ID"_s, f.quotationId);
            lines->setValue(u"TEKLIF_KUR"_s, rate);
            lines->setValue(u"TEKLIF_PARA_BIRIMI"_s, currency);
            lines->setValue(u"TARIH"_s, date);
            lines->setValue(u"STOK_KART_ID"_s, p.id);
            // Quantities cycle through 1 to 12: i = 11 gives 12, i = 12 gives 1 again.
            lines->setValue(u"MIKTAR"_s, static_cast<double>(1 + i % 12));
            lines->setValue(u"KDV_ORANI"_s, p.kdv);

            // Read again here so that trips caused by filling in the fields count neither as
            // append nor as post.
            r = relay.roundTrips();
            QElapsedTimer t;
            t.start();
            lines->post();
            f.insertPostMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            f.insertPostTrips.push_back(relay.roundTrips() - r);
        }
        // Without a post there is no posted line to read a total from.
        if (posts > 0)
            f.lineTotal = lines->value(u"SATIR_TOPLAM"_s);
        f.headerTotalAfter = head->value(u"GENEL_TOPLAM"_s);

        // Edits of lines that were already there (or the new ones when there were none).
        const int edits = qMin(posts, lines->rowCount());
        for (int i = 0; i < edits; ++i) {
            lines->setCurrentRow(i);
            const double qty = lines->value(u"MIKTAR"_s).toDouble();
            // Unlike the insert figures, these include the setValue call; moving to the row and
            // reading the old quantity stay outside.
            r = relay.roundTrips();
            QElapsedTimer t;
            t.start();
            lines->setValue(u"MIKTAR"_s, qty + 1.0);
            lines->post();
            f.editPostMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            f.editPostTrips.push_back(relay.roundTrips() - r);
        }
        f.posts = posts;
        dm.disconnect(); // rolls the new lines back: the copy stays as it was built
    }
    relay.stop();
    return f;
}

} // namespace bench
