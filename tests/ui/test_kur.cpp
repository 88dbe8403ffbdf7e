// The currency and exchange-rate windows on a real company database, downloading
// the central bank's files from a local HTTP server started by the test.

#include "AppFixture.h"
#include "TestSupport.h"

#include "app/Ana_Form.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "masterdata/Doviz.h"
#include "masterdata/Internet.h"
#include "masterdata/Kur.h"
#include "runtime/Rights.h"
#include "runtime/WindowOpeners.h"
#include "tcmb/RateFeed.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Returns the raw bytes of a stored feed file, so the parser has to work out the encoding by
// itself. A missing file aborts the whole run with qFatal: QVERIFY expands to a bare return and
// cannot be used in a helper that returns a value.
QByteArray fixture(const QString &name)
{
    QFile f(kvtest::sharedFixtures() + u"/tcmb/"_s + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return f.readAll();
}

// Answers GET requests from a table of paths; unknown paths get 404 with no body.
class FeedServer : public QObject
{
public:
    // Bodies by request path, leading slash included. The table is read when a request is
    // answered, so a test may swap a body between two downloads, as
    // todayFileIsReplacedByEachDownload does.
    QHash<QString, QByteArray> files;
    QStringList silent; // paths never answered
    // Paths in order of arrival, including those answered with 404 or not at all. Tests use it to
    // check which address a window asked for, and that a refused command sent nothing.
    QStringList requested;

    // Listens on the loopback interface at a port chosen by the system, so the port is known only
    // after listen() succeeds and the override must be set after it. The server lives on the
    // test's own thread: its handlers run while the window's download call is processing events.
    FeedServer()
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several queued connections, so the queue is
            // drained here.
            while (QTcpSocket *s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
        });
        kv::RateDownloader::setBaseUrlOverride(QUrl(u"http://127.0.0.1:%1"_s.arg(m_server.serverPort())));
    }
    // The override is static and outlives the server. Left in place, it would send later downloads
    // to a port where nobody listens.
    ~FeedServer() override { kv::RateDownloader::setBaseUrlOverride(QUrl()); }

private:
    // Runs on each readyRead, and a request may arrive in pieces, so bytes are gathered per socket
    // until the blank line that ends the header. A GET has no body, so that is the end of the
    // request.
    void serve(QTcpSocket *s)
    {
        QByteArray &buf = m_pending[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        // A request line such as "GET /kurlar/today.xml HTTP/1.1" splits into three parts and the
        // path is the second. A line without a space gives an empty path, which then gets a 404
        // unless the table has an entry for it.
        const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
        const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        // buf refers to the hash entry removed here and must not be used from this point on; the
        // path was copied out of it before.
        m_pending.remove(s);
        requested << path;
        // The socket stays open without an answer, so the client sees neither data nor a close and
        // has to give up by its own timer. The socket is a child of m_server and is deleted with
        // it.
        if (silent.contains(path))
            return;
        // Asked separately from the body, because a listed path with an empty body and an unknown
        // path both yield no bytes. The first must be a 200 with length 0, the second a 404.
        const bool known = files.contains(path);
        const QByteArray body = files.value(path);
        s->write(QByteArray(known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                 "Content-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // disconnectFromHost still sends what is buffered before it closes the connection, so the
        // body is not cut short.
        s->disconnectFromHost();
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// One currency's rates, as shown or as committed. The rates are QVariant so that NULL, a rate the
// feed does not quote, stays distinct from 0. committedRates and shownRates fill it by position,
// so the order of the fields must match their column order. The feed's forex rates go to dvAlis
// and dvSatis, its banknote rates to efAlis and efSatis.
struct Rate
{
    QString kod;
    QVariant dvAlis, dvSatis, efAlis, efSatis;
};

} // namespace

// The tests that use the database build a Session first and the window after it, so the window is
// destroyed while the data modules are still connected. They call the window's commands directly,
// then compare three views: the dataset on the module, the recorded dialogs, and what a second
// connection finds committed.
class TestKur : public QObject
{
    Q_OBJECT

    // A signed-in user on a fresh company database; registry and company statements
    // run before connecting.
    struct Session
    {
        // Declared first, so it is built before the other members and destroyed after them. The
        // destructor body disconnects both modules before the fixture goes.
        kvtest::AppFixture fixture;
        kv::ui::ScopedScriptedDialogs dialogs;
        FeedServer server;
        // The order matters: registry statements come before the user table is opened, so the row
        // found there already carries the rights a test has set, and company statements are
        // committed before the data module connects.
        explicit Session(const QString &user, const QStringList &registrySql = {},
                         const QStringList &companySql = {})
        {
            for (const QString &sql : registrySql)
                fixture.registrySql(sql);
            if (!companySql.isEmpty()) {
                // The attachment and its transaction live only inside this block, so they are gone
                // before the data module opens the same database.
                fb::Attachment att;
                att.attach(kvtest::embedded(fixture.companyPath()));
                fb::Transaction tr(att);
                for (const QString &sql : companySql)
                    fb::executeImmediate(tr, sql);
                tr.commit();
            }
            kv::DbSettings db;
            db.dataFolder = fixture.dataFolder();
            kv::Frm_DataModule_Firma->connectTo(db);
            kv::Frm_DataModule_Firma->Tbl_Kullanicilar->open();
            // There is no separate sign-in call. Standing on this row of Tbl_Kullanicilar makes
            // the user current, and the rights checks follow from it, so a test must not move this
            // table's cursor.
            if (!kv::Frm_DataModule_Firma->Tbl_Kullanicilar->locate(u"KULLANICI_ADI"_s, user))
                qFatal("no such user");
            kv::Frm_DataModule->connectTo(db, fixture.dataYol());
        }
        ~Session()
        {
            // The hook is static, and several tests install lambdas that capture their own locals
            // by reference. Clearing it keeps a later test from calling one after those locals are
            // gone.
            kv::ui::ModalOpener::setHook({});
            kv::Frm_DataModule->disconnect();
            kv::Frm_DataModule_Firma->disconnect();
        }
        // What another connection sees: committed rows only, by code.
        QHash<QString, Rate> committedRates(const QDate &day) const
        {
            // A connection of its own is the point here: the data module's transaction would also
            // show rows it has not committed yet.
            fb::Attachment att;
            att.attach(kvtest::embedded(fixture.companyPath()));
            fb::Transaction tr(att);
            fb::Statement st(att, tr,
                             u"SELECT KOD, DVALIS, DVSATIS, EFALIS, EFSATIS FROM KUR WHERE TARIH = :D"_s);
            st.setParam(u"D"_s, day);
            st.open();
            QHash<QString, Rate> out;
            // Rows are keyed by code, so a currency stored twice for the day would leave one
            // entry, the last one fetched. The size of the result counts distinct codes, not rows.
            while (st.fetch())
                out.insert(st.value(0).toString(),
                           {st.value(0).toString(), st.value(1), st.value(2), st.value(3), st.value(4)});
            return out;
        }
        // Currency names by code, read through a separate connection like committedRates, so names
        // changed in an open window appear here only after kaydet.
        QHash<QString, QString> committedNames() const
        {
            fb::Attachment att;
            att.attach(kvtest::embedded(fixture.companyPath()));
            fb::Transaction tr(att);
            fb::Statement st(att, tr, u"SELECT KOD, TANIM FROM DOVIZ"_s);
            st.open();
            QHash<QString, QString> out;
            while (st.fetch())
                out.insert(st.value(0).toString(), st.value(1).toString());
            return out;
        }
        // True if the first dialog with the refusal text also has the right caption and icon. A
        // refusal shown with another caption gives false, so tests that expect a refusal fail on
        // it; with no dialogs at all the answer is false too.
        bool refused() const
        {
            for (const auto &r : dialogs.records)
                if (r.text == u"Yetkiniz Yok !"_s)
                    return r.caption == u"Uyarı"_s && r.icon == kv::ui::Icon::Warning;
            return false;
        }
    };

    // Functions rather than stored pointers, because the data module is created in initTestCase
    // and does not exist before that.
    static kv::Dataset *kur() { return kv::Frm_DataModule->Tbl_Kur; }
    static kv::Dataset *doviz() { return kv::Frm_DataModule->Tbl_Doviz; }

    // The shown rates by code; callers compare its size with the row count to catch a code shown twice.
    static QHash<QString, Rate> shownRates()
    {
        QHash<QString, Rate> out;
        const auto col = [](const char *f) { return kur()->fieldIndex(QString::fromLatin1(f)); };
        for (int r = 0; r < kur()->rowCount(); ++r) {
            const QString kod = kur()->valueAt(r, col("KOD")).toString();
            out.insert(kod, {kod, kur()->valueAt(r, col("DVALIS")), kur()->valueAt(r, col("DVSATIS")),
                             kur()->valueAt(r, col("EFALIS")), kur()->valueAt(r, col("EFSATIS"))});
        }
        return out;
    }

    // The day of the stored file Kurlar_20100806.xml. It lies in the past, so the rate window asks
    // for the archive address of that day instead of the current file.
    static const QDate kArchiveDay;
    // Builds inserts for currencies beyond the five of a fresh company (USD, EUR, GBP, CHF, TL).
    // Rates are taken only for defined currencies, so a test that wants JPY or RUB has to add
    // them. "JPY" becomes a row with the code JPY and the name "JPY tanım"; the code is pasted
    // into the SQL text, so it must not contain a quote.
    static QStringList defineMore(const QStringList &codes)
    {
        QStringList sql;
        for (const QString &c : codes)
            sql << u"INSERT INTO DOVIZ (ID, KOD, TANIM) VALUES (NEXT VALUE FOR GEN_DOVIZ_ID, '%1', '%1 tanım')"_s
                       .arg(c);
        return sql;
    }

private Q_SLOTS:
    // Runs once, before the first test. The two modules are globals shared by the whole run and
    // owned by the test object; each Session merely connects and disconnects them.
    void initTestCase()
    {
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    // The expected counts leave out XDR, which the parser drops. The Danish name contains the
    // letter İ, encoded as one byte in ISO-8859-9 and as two in UTF-8, so a file read in the wrong
    // encoding shows up in that column.
    void feedFilesAreRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("danishName");
        QTest::addColumn<double>("jpyBuying");
        QTest::newRow("2010, ISO-8859-9, legacy currencies")
            << u"Kurlar_20100806.xml"_s << 28 << u"DANİMARKA KRONU"_s << 1.731;
        QTest::newRow("2015, ISO-8859-9") << u"today_20151204.xml"_s << 18 << u"DANİMARKA KRONU"_s << 2.3488;
        QTest::newRow("2018, UTF-8, XDR last")
            << u"today_20180212.xml"_s << 18 << u"DANİMARKA KRONU"_s << 3.4949;
    }
    void feedFilesAreRead()
    {
        QFETCH(QString, file);
        QFETCH(int, rows);
        QFETCH(QString, danishName);
        QFETCH(double, jpyBuying);
        const kv::RateFeedResult r = kv::RateFeed::parse(fixture(file));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.rows.size(), rows);
        QCOMPARE(r.rows[0].code, u"USD"_s);
        // These checks apply to the currencies a file happens to contain: a file without RUB
        // passes without testing the missing banknote rates. An unquoted rate must come out as an
        // empty optional, not as zero.
        for (const kv::RateRow &row : r.rows) {
            QVERIFY(row.code != u"XDR"_s);
            if (row.code == u"DKK"_s)
                QCOMPARE(row.name, danishName);
            if (row.code == u"JPY"_s) {
                QCOMPARE(row.unit, 100);
                QCOMPARE(*row.forexBuying, jpyBuying); // per 100 yen, as quoted
            }
            if (row.code == u"RUB"_s) {
                QVERIFY(row.forexBuying.has_value());
                QVERIFY(!row.banknoteBuying.has_value());
                QVERIFY(!row.banknoteSelling.has_value());
            }
        }
    }

    // The last two rows damage one value in an otherwise good file. The text being replaced must
    // occur in the stored file exactly as written here; if it did not, the file would parse
    // without error and the row would fail on ok().
    void badFeedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        const QByteArray good = fixture(u"today_20180212.xml"_s);
        QTest::newRow("not XML") << QByteArray("Service Unavailable") << u"okunamadı"_s;
        QTest::newRow("web page") << QByteArray("<html><body>Bakımdayız</body></html>")
                                  << u"biçiminde değil"_s;
        QTest::newRow("another root")
            << QByteArray("<?xml version=\"1.0\"?><rss><Currency/></rss>") << u"biçiminde değil"_s;
        QTest::newRow("no currencies")
            << QByteArray("<?xml version=\"1.0\"?><Tarih_Date Tarih=\"01.01.2020\"/>")
            << u"biçiminde değil"_s;
        // The decimal sign in the feed is a point, whatever the user's locale. The message must
        // quote the value as it was written and name the currency it belongs to.
        QTest::newRow("comma decimal")
            << QByteArray(good).replace("<ForexBuying>4.6718<", "<ForexBuying>4,6718<")
            << u"'4,6718' geçerli bir kur değeri değil (EUR)"_s;
        QTest::newRow("text rate") << QByteArray(good).replace("<BanknoteSelling>3.8194<",
                                                               "<BanknoteSelling>yok<")
                                   << u"'yok' geçerli bir kur değeri değil (USD)"_s;
    }
    // A refused file yields no rows, not even the ones that precede the bad value, so callers
    // never have half a list to store.
    void badFeedFilesAreRefused()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        const kv::RateFeedResult r = kv::RateFeed::parse(xml);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(message), qPrintable(r.error));
        QVERIFY(r.rows.isEmpty());
    }

    void feedAddresses()
    {
        QCOMPARE(kv::RateFeed::currentPath(), u"/kurlar/today.xml"_s);
        // The folder is year and month, the file name is day, month and year: 5 March 2009 gives
        // 200903 and 05032009. One-digit days and months keep their leading zero, which this date
        // would reveal if it were lost.
        QCOMPARE(kv::RateFeed::archivePath(QDate(2009, 3, 5)), u"/kurlar/200903/05032009.xml"_s);
        QCOMPARE(kv::RateFeed::archivePath(QDate(2010, 12, 31)), u"/kurlar/201012/31122010.xml"_s);
    }

    void serverNameComesFromTheSettings()
    {
        kvtest::AppFixture f;
        // An override wins over the settings, so it has to be empty before baseUrl() can show the
        // default or the values from the file.
        kv::RateDownloader::setBaseUrlOverride(QUrl());
        QCOMPARE(kv::RateDownloader::baseUrl(), QUrl(u"https://www.tcmb.gov.tr"_s));
        QFile ini(f.settingsFile(u"Kur.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[TCMB]\r\nSunucu=kur.example.com.tr:8080\r\nSema=http\r\n");
        // Closing flushes the text to disk before it is read back. The next baseUrl() call already
        // returns the new server, so the address is not remembered from the first call.
        ini.close();
        QCOMPARE(kv::RateDownloader::baseUrl(), QUrl(u"http://kur.example.com.tr:8080"_s));
    }

    // The whole path for a past day: archive address, parsing, rows in the dataset, then the
    // commit. The file lists 28 currencies, but six rows appear, because the company defines six
    // that are in it.
    void pastDayInsertsQuotedRatesUncommitted()
    {
        Session s(u"misafir"_s, {}, defineMore({u"JPY"_s, u"RUB"_s}));
        const QByteArray file = fixture(u"Kurlar_20100806.xml"_s);
        s.server.files.insert(kv::RateFeed::archivePath(kArchiveDay), file);
        kv::TFrm_Kur w;
        QCOMPARE(w.windowTitle(), u"Döviz Kuru Girişi"_s);
        QCOMPARE(w.day(), QDate::currentDate());
        w.setDay(kArchiveDay);
        w.internettenGuncelle();
        QVERIFY2(s.dialogs.records.isEmpty(), qPrintable(s.dialogs.texts().join(u" / "_s)));
        QCOMPARE(s.server.requested, QStringList{u"/kurlar/201008/06082010.xml"_s});

        const QHash<QString, Rate> shown = shownRates();
        QCOMPARE(kur()->rowCount(), 6);
        QCOMPARE(shown.size(), 6); // USD EUR GBP CHF JPY RUB; TL is not in the feed
        QCOMPARE(w.grid()->footerText(u"KOD"_s), u"6"_s);
        QCOMPARE(shown[u"USD"_s].dvAlis.toDouble(), 1.4904);
        QCOMPARE(shown[u"USD"_s].efSatis.toDouble(), 1.4998);
        QCOMPARE(shown[u"JPY"_s].dvSatis.toDouble(), 1.7425); // per 100 yen
        QVERIFY(shown[u"RUB"_s].efAlis.isNull());
        QVERIFY(shown[u"RUB"_s].efSatis.isNull());
        QCOMPARE(shown[u"RUB"_s].dvSatis.toDouble(), 0.05019);

        // The file on disk keeps the downloaded bytes unchanged, and despite its name it also
        // receives an archive day's download.
        QFile today(kv::RateDownloader::todayFile());
        QVERIFY(today.open(QIODevice::ReadOnly));
        QCOMPARE(today.readAll(), file);
        QVERIFY(s.committedRates(kArchiveDay).isEmpty()); // the download commits nothing

        w.kaydet();
        QCOMPARE(s.committedRates(kArchiveDay).size(), 6);
    }

    // The starting values 9 and 7 cannot be mistaken for rates from the feed. USD must be
    // overwritten completely, RUB only where the feed quotes a rate, and the EUR row of the day
    // before shows that the update matches on date as well as on code.
    void dayWithSomeRatesIsUpdatedInPlace()
    {
        const QString d = kArchiveDay.toString(u"yyyy-MM-dd"_s);
        Session s(
            u"misafir"_s, {},
            defineMore({u"RUB"_s}) +
                QStringList{
                    u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS, DVSATIS, EFALIS, EFSATIS) VALUES (NEXT VALUE FOR GEN_KUR_ID, '%1', 'USD', 9, 9, 9, 9)"_s
                        .arg(d),
                    u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS, DVSATIS, EFALIS, EFSATIS) VALUES (NEXT VALUE FOR GEN_KUR_ID, '%1', 'RUB', 7, 7, 7.7, 7.8)"_s
                        .arg(d),
                    u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS) VALUES (NEXT VALUE FOR GEN_KUR_ID, '2010-08-05', 'EUR', 5)"_s});
        s.server.files.insert(kv::RateFeed::archivePath(kArchiveDay), fixture(u"Kurlar_20100806.xml"_s));
        kv::TFrm_Kur w;
        w.setDay(kArchiveDay);
        QCOMPARE(kur()->rowCount(), 2);
        w.internettenGuncelle();
        QVERIFY2(s.dialogs.records.isEmpty(), qPrintable(s.dialogs.texts().join(u" / "_s)));
        QCOMPARE(kur()->rowCount(), 5); // USD RUB updated; EUR GBP CHF added
        const QHash<QString, Rate> shown = shownRates();
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown[u"USD"_s].dvAlis.toDouble(), 1.4904);
        QCOMPARE(shown[u"USD"_s].efAlis.toDouble(), 1.4894);
        QCOMPARE(shown[u"RUB"_s].dvAlis.toDouble(), 0.04954);
        QCOMPARE(shown[u"RUB"_s].efAlis.toDouble(), 7.7); // no banknote rate in the feed: unchanged
        QCOMPARE(shown[u"RUB"_s].efSatis.toDouble(), 7.8);
        w.kaydet();
        QCOMPARE(s.committedRates(kArchiveDay).size(), 5);
        QCOMPARE(s.committedRates(kArchiveDay.addDays(-1))[u"EUR"_s].dvAlis.toDouble(),
                 5.0); // other days untouched
    }

    // There is no archive file for a day to come, so the current one is fetched. Its rates are
    // stored under the day chosen in the window, not under the date the file carries. The four
    // rows are USD, EUR, GBP and CHF.
    void futureDayStoresTheCurrentFileUnderIt()
    {
        Session s(u"misafir"_s);
        s.server.files.insert(u"/kurlar/today.xml"_s, fixture(u"today_20180212.xml"_s));
        const QDate future = QDate::currentDate().addDays(3);
        kv::TFrm_Kur w;
        w.setDay(future);
        w.internettenGuncelle();
        QCOMPARE(s.server.requested, QStringList{u"/kurlar/today.xml"_s});
        QCOMPARE(shownRates()[u"USD"_s].dvAlis.toDouble(), 3.8068);
        w.kaydet();
        const QHash<QString, Rate> saved = s.committedRates(future);
        QCOMPARE(saved.size(), 4);
        QCOMPARE(saved[u"GBP"_s].efSatis.toDouble(), 5.2994);
    }

    // XDR is both in the file and defined in the company here, so the usual rule that undefined
    // currencies are skipped does not apply, and what keeps it out is the parser dropping it. The
    // user is yonetici because updating the currency names needs an administrator.
    void xdrIsNeverStored()
    {
        Session s(u"yonetici"_s, {}, defineMore({u"XDR"_s}));
        s.server.files.insert(u"/kurlar/today.xml"_s, fixture(u"today_20180212.xml"_s));
        {
            kv::TFrm_Kur w;
            w.internettenGuncelle();
            QVERIFY(!shownRates().contains(u"XDR"_s));
            QCOMPARE(shownRates().size(), 4);
            w.kaydet();
        }
        {
            kv::TFrm_Doviz w;
            w.internettenGuncelle();
            w.kaydet();
        }
        // The name given by the test survives, while USD has taken its name from the feed. The
        // second check proves that the names were really saved and the first did not pass for lack
        // of an update.
        QCOMPARE(s.committedNames()[u"XDR"_s], u"XDR tanım"_s);
        QCOMPARE(s.committedNames()[u"USD"_s], u"ABD DOLARI"_s);
        QVERIFY(!s.committedRates(QDate::currentDate()).contains(u"XDR"_s));
    }

    // fileWritten marks the boundary between the two kinds of failure. Without a usable answer
    // nothing reaches the disk; once a body has arrived it is saved first and parsed afterwards,
    // so an unreadable file stays there.
    void failedDownloadsChangeNothing_data()
    {
        QTest::addColumn<bool>("served");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fileWritten");
        const QByteArray good = fixture(u"today_20180212.xml"_s);
        QTest::newRow("empty body") << true << QByteArray() << u"Bağlantı sırasında hata oluştu!"_s << false;
        QTest::newRow("not found") << false << QByteArray() << u"Bağlantı sırasında hata oluştu!"_s << false;
        QTest::newRow("malformed") << true << good.left(good.size() / 2) << u"Kur dosyası okunamadı"_s
                                   << true;
        // GBP comes after USD and EUR: nothing of the file is written.
        QTest::newRow("rate not a number")
            << true << QByteArray(good).replace("<ForexSelling>5.2915<", "<ForexSelling>5.29x<")
            << u"'5.29x' geçerli bir kur değeri değil (GBP)"_s << true;
    }
    // Each failure gives exactly one error dialog, no rows and no row left in edit mode. The check
    // on the saved file relies on the fresh folder of the Session, where no earlier download
    // exists.
    void failedDownloadsChangeNothing()
    {
        QFETCH(bool, served);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, fileWritten);
        Session s(u"misafir"_s);
        if (served)
            s.server.files.insert(u"/kurlar/today.xml"_s, body);
        kv::TFrm_Kur w;
        w.internettenGuncelle();
        QCOMPARE(s.dialogs.records.size(), 1);
        QCOMPARE(s.dialogs.records[0].caption, u"Hata"_s);
        QVERIFY2(s.dialogs.records[0].text.startsWith(message), qPrintable(s.dialogs.records[0].text));
        QCOMPARE(kur()->rowCount(), 0);
        QVERIFY(!kur()->isEditing());
        QCOMPARE(QFile::exists(kv::RateDownloader::todayFile()), fileWritten);
    }

    // The server takes the request but stays silent, so the window's own timer has to end the
    // wait, with a message different from the one for connection errors. The limit is cut to 300
    // ms to keep the test short.
    void unansweredRequestTimesOut()
    {
        Session s(u"misafir"_s);
        s.server.silent << u"/kurlar/today.xml"_s;
        kv::TFrm_Kur w;
        w.downloader()->setTimeoutMs(300);
        w.internettenGuncelle();
        QCOMPARE(s.dialogs.texts(), QStringList{u"Bağlantı zaman aşımına uğradı."_s});
        QCOMPARE(kur()->rowCount(), 0);
        QVERIFY(!QFile::exists(kv::RateDownloader::todayFile()));
    }

    void todayFileIsReplacedByEachDownload()
    {
        Session s(u"misafir"_s);
        const QByteArray first = fixture(u"today_20151204.xml"_s);
        const QByteArray second = fixture(u"today_20180212.xml"_s);
        s.server.files.insert(u"/kurlar/today.xml"_s, first);
        kv::TFrm_Kur w;
        w.internettenGuncelle();
        s.server.files.insert(u"/kurlar/today.xml"_s, second);
        w.internettenGuncelle();
        QFile today(kv::RateDownloader::todayFile());
        QVERIFY(today.open(QIODevice::ReadOnly));
        // Exact equality shows that the file was rewritten and not appended to, and that nothing
        // of the first download is left at its end.
        QCOMPARE(today.readAll(), second);
        QCOMPARE(kur()->rowCount(), 4); // the second download updated the first one's rows
        QCOMPARE(shownRates()[u"EUR"_s].dvAlis.toDouble(), 4.6718);
    }

    void currencyWindowOpenedFromTheRateWindow()
    {
        // Both conditions are needed: EKLE for adding a rate and for opening the currency window,
        // and the administrator yonetici for the name update inside it.
        Session s(u"yonetici"_s, {u"UPDATE KULLANICI SET EKLE = 'True' WHERE KULLANICI_ADI = 'yonetici'"_s});
        s.server.files.insert(u"/kurlar/today.xml"_s, fixture(u"today_20180212.xml"_s));
        kv::TFrm_Kur w;
        w.kayitEkle();
        kur()->setValue(u"KOD"_s, u"USD"_s);
        kur()->post();
        // The hook runs in place of the modal loop and plays the user's part: it updates the
        // names, saves and returns Accepted. The rate window then continues as if a real dialog
        // had been closed.
        kv::ui::ModalOpener::setHook([](QDialog *d) {
            auto *doviz = qobject_cast<kv::TFrm_Doviz *>(d);
            doviz->internettenGuncelle();
            doviz->kaydet();
            return int(QDialog::Accepted);
        });
        w.dovizTanimla();
        QVERIFY2(s.dialogs.records.isEmpty(), qPrintable(s.dialogs.texts().join(u" / "_s)));
        // The KOD column displays the currency's name, not its code, so after the dialog closes
        // the grid must pick up the saved names for rows it already shows.
        QCOMPARE(w.grid()->cellText(0, u"KOD"_s), u"ABD DOLARI"_s); // the new name shows
        w.internettenGuncelle(); // the rate window's own connection still works
        QCOMPARE(s.server.requested.size(), 2);
        // The USD row entered by hand is updated and EUR, GBP and CHF are added. One request came
        // from each window.
        QCOMPARE(kur()->rowCount(), 4);
    }

    // The part without openers has to come first, because the table of openers is static and
    // filled further down. The main window knows the two windows only through that table.
    void mainWindowOpensTheRegisteredWindows()
    {
        Session s(u"misafir"_s);
        kv::TFrm_Ana_Form main;
        QString opened;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            opened = d->windowTitle();
            return int(QDialog::Rejected);
        });
        main.action(u"Kur"_s)->trigger();
        QCOMPARE(opened, QString());
        QVERIFY(s.dialogs.records.isEmpty()); // nothing registered: nothing opens

        // The window lives on the stack of the opener and is destroyed when the opener returns.
        // exec() hands it to the hook, which notes the title, so nothing waits for input.
        const auto openKur = [](QWidget *parent) {
            kv::TFrm_Kur w(parent);
            kv::ui::ModalOpener::exec(&w);
        };
        const auto openDoviz = [](QWidget *parent) {
            kv::TFrm_Doviz w(parent);
            kv::ui::ModalOpener::exec(&w);
        };
        kv::WindowOpeners::set(u"Kur"_s, openKur);
        kv::WindowOpeners::set(u"Döviz"_s, openDoviz);
        main.action(u"Kur"_s)->trigger();
        QCOMPARE(opened, u"Döviz Kuru Girişi"_s);
        main.action(u"Döviz"_s)->trigger();
        QCOMPARE(opened, u"Döviz Tanımları"_s);
        // Empty functions take the entries out again, since the table is static and would
        // otherwise carry them into other tests.
        kv::WindowOpeners::set(u"Kur"_s, {});
        kv::WindowOpeners::set(u"Döviz"_s, {});
        QVERIFY2(s.dialogs.records.isEmpty(), qPrintable(s.dialogs.texts().join(u" / "_s)));
    }

    void vazgecLeavesNoDownloadedRate()
    {
        Session s(u"misafir"_s);
        s.server.files.insert(u"/kurlar/today.xml"_s, fixture(u"today_20151204.xml"_s));
        kv::TFrm_Kur w;
        // Shown first, so that the visibility check after vazgec proves the window was closed and
        // not simply never opened.
        w.show();
        w.internettenGuncelle();
        QCOMPARE(kur()->rowCount(), 4);
        w.vazgec();
        QVERIFY(!w.isVisible());
        QCOMPARE(kur()->rowCount(), 0);
        // Commits whatever is still pending in the list transaction. If vazgec had only hidden the
        // downloaded rows instead of undoing them, they would become visible to the other
        // connection here.
        kv::Frm_DataModule->Tr_Liste.commitRetaining();
        QVERIFY(s.committedRates(QDate::currentDate()).isEmpty());
    }

    // The first two rows share a day; the third has the same day and month in another year. A
    // filter that ignored the year would show three rows for 2009 instead of two.
    void dayQueryShowsOneDay()
    {
        Session s(
            u"misafir"_s, {},
            {u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS) VALUES (NEXT VALUE FOR GEN_KUR_ID, '2009-03-05', 'USD', 1.6)"_s,
             u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS) VALUES (NEXT VALUE FOR GEN_KUR_ID, '2009-03-05', 'EUR', 2.1)"_s,
             u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS) VALUES (NEXT VALUE FOR GEN_KUR_ID, '2010-03-05', 'USD', 1.5)"_s});
        kv::TFrm_Kur w;
        QCOMPARE(kur()->rowCount(), 0);
        w.setDay(QDate(2009, 3, 5));
        QVERIFY(kur()->selectSql().contains(
            u"extract(day from DK.Tarih)=5 and extract(month from DK.Tarih)=3 and extract(year from DK.Tarih)=2009"_s));
        QCOMPARE(kur()->rowCount(), 2);
        QCOMPARE(w.grid()->footerText(u"KOD"_s), u"2"_s);
        w.setDay(QDate(2010, 3, 5));
        QCOMPARE(kur()->rowCount(), 1);
    }

    // The window stands on yesterday so that the two possible dates can be told apart: a new row
    // gets today's date, not the day on display. Its ID is already filled in when kayitEkle
    // returns.
    void newRateIsDatedToday()
    {
        Session s(u"ayse"_s, {u"UPDATE KULLANICI SET EKLE = 'True' WHERE KULLANICI_ADI = 'ayse'"_s});
        kv::TFrm_Kur w;
        w.setDay(QDate::currentDate().addDays(-1));
        w.kayitEkle();
        QCOMPARE(kur()->rowCount(), 1); // shown until the day is read again
        QCOMPARE(kur()->value(u"TARIH"_s).toDate(), QDate::currentDate());
        QVERIFY(!kur()->value(u"ID"_s).isNull());
        w.setDay(QDate::currentDate().addDays(-1));
        QCOMPARE(kur()->rowCount(), 0);
    }

    void rateDeletesAskFirst()
    {
        const QString d = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        const QString row =
            u"INSERT INTO KUR (ID, TARIH, KOD) VALUES (NEXT VALUE FOR GEN_KUR_ID, '%1', '%2')"_s;
        Session s(u"ayse"_s, {u"UPDATE KULLANICI SET SIL = 'True' WHERE KULLANICI_ADI = 'ayse'"_s},
                  {row.arg(d, u"USD"_s), row.arg(d, u"EUR"_s), row.arg(d, u"GBP"_s)});
        kv::TFrm_Kur w;
        QCOMPARE(kur()->rowCount(), 3);
        // The answers are used up in order, one per question: the first delete is declined and
        // keeps the row, the second is confirmed and removes it.
        s.dialogs.answers = {false, true};
        w.kayitSil();
        QCOMPARE(kur()->rowCount(), 3);
        w.kayitSil();
        QCOMPARE(kur()->rowCount(), 2);
        QCOMPARE(s.dialogs.records[1].caption, u"Dikkat"_s);
        QCOMPARE(s.dialogs.records[1].text, u"Seçili kaydı silmek istiyor musunuz?"_s);

        s.dialogs.records.clear();
        s.dialogs.answers = {false, true};
        w.tumunuSil();
        QCOMPARE(kur()->rowCount(), 2);
        w.tumunuSil();
        // The extra parentheses are needed because the preprocessor does not treat braces as
        // grouping: the comma between the two strings would split the macro's argument.
        QCOMPARE(s.dialogs.texts(), (QStringList{u"Kayıtları silmek istiyor musunuz?"_s,
                                                 u"Kayıtları silmek istiyor musunuz?"_s}));
        QCOMPARE(kur()->rowCount(), 0);

        s.dialogs.records.clear();
        // On an empty list neither command asks a question. Both give a warning instead, so no
        // scripted answers are supplied.
        w.kayitSil();
        w.tumunuSil();
        QCOMPARE(s.dialogs.texts(),
                 (QStringList{u"Silinecek kayıt bulunamadı !"_s, u"Silinecek kayıt bulunamadı !"_s}));
        QCOMPARE(s.dialogs.records[0].caption, u"Uyarı"_s);
    }

    void currencyDeletesAskFirst()
    {
        // Leaves a single currency, so one confirmed delete empties the list and the third attempt
        // meets the case with nothing to delete.
        Session s(u"ayse"_s, {u"UPDATE KULLANICI SET SIL = 'True' WHERE KULLANICI_ADI = 'ayse'"_s},
                  {u"DELETE FROM DOVIZ WHERE KOD <> 'USD'"_s});
        kv::TFrm_Doviz w;
        QCOMPARE(doviz()->rowCount(), 1);
        s.dialogs.answers = {false, true};
        w.kayitSil();
        QCOMPARE(doviz()->rowCount(), 1);
        w.kayitSil();
        QCOMPARE(doviz()->rowCount(), 0);
        w.kayitSil();
        QCOMPARE(s.dialogs.texts(),
                 (QStringList{u"Seçili kaydı silmek istiyor musunuz?"_s,
                              u"Seçili kaydı silmek istiyor musunuz?"_s, u"Silinecek kayıt bulunamadı !"_s}));
        // The confirmed delete was never committed, so cancelling brings the row back and the
        // dataset shows it again.
        w.vazgec();
        QCOMPARE(doviz()->rowCount(), 1);
    }

    void rightsAreChecked_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("flags"); // columns set to 'True' for the user
        QTest::addColumn<bool>("allowed");
        struct Case
        {
            const char *window, *command, *user, *flags;
            bool allowed;
        };
        // The table spells out who may do what. Adding needs EKLE and deleting needs SIL, in both
        // windows and for administrators too. Opening the currency window from the rates needs
        // EKLE. Updating names from the feed is for yonetici and cannot be gained by flags, as
        // ayse with both shows, while downloading rates is open even to misafir.
        const Case cases[] = {
            {"doviz", "ekle", "yonetici", "", false}, // administrators need EKLE as well
            {"doviz", "ekle", "ayse", "EKLE", true},     {"doviz", "sil", "yonetici", "EKLE", false},
            {"doviz", "sil", "ayse", "SIL", true},       {"doviz", "internet", "ayse", "EKLE,SIL", false},
            {"doviz", "internet", "misafir", "", false}, {"doviz", "internet", "yonetici", "", true},
            {"kur", "ekle", "misafir", "SIL", false},    {"kur", "ekle", "misafir", "EKLE", true},
            {"kur", "tanimla", "ayse", "", false},       {"kur", "tanimla", "ayse", "EKLE", true},
            {"kur", "sil", "ayse", "EKLE", false},       {"kur", "sil", "ayse", "SIL", true},
            {"kur", "tumunu", "yonetici", "", false},    {"kur", "tumunu", "misafir", "SIL", true},
            {"kur", "internet", "misafir", "", true},
        };
        for (const Case &c : cases)
            QTest::addRow("%s %s %s [%s]", c.window, c.command, c.user, c.flags)
                << QString::fromLatin1(c.window) << QString::fromLatin1(c.command)
                << QString::fromLatin1(c.user) << QString::fromLatin1(c.flags) << c.allowed;
    }
    void rightsAreChecked()
    {
        QFETCH(QString, window);
        QFETCH(QString, command);
        QFETCH(QString, user);
        QFETCH(QString, flags);
        QFETCH(bool, allowed);
        QStringList sql;
        // "EKLE,SIL" becomes two updates. Skipping empty parts matters for users without flags: an
        // empty string would otherwise give one empty column name and an invalid statement.
        for (const QString &f : flags.split(u',', Qt::SkipEmptyParts))
            sql << u"UPDATE KULLANICI SET %1 = 'True' WHERE KULLANICI_ADI = '%2'"_s.arg(f, user);
        Session s(user, sql);
        s.server.files.insert(u"/kurlar/today.xml"_s, fixture(u"today_20180212.xml"_s));
        QString opened;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            opened = d->windowTitle();
            return int(QDialog::Rejected);
        });
        // The number of currencies in a fresh company, the base for judging whether a row was
        // added.
        const int currencies = 5;
        if (window == u"doviz"_s) {
            kv::TFrm_Doviz w;
            // An allowed delete is answered with no, so it ends at the question. A refused one
            // ends at the refusal, and in either case exactly one dialog is recorded.
            s.dialogs.answers = {false};
            if (command == u"ekle"_s)
                w.kayitEkle();
            else if (command == u"sil"_s)
                w.kayitSil();
            else
                w.internettenGuncelle();
            QCOMPARE(s.refused(), !allowed);
            if (command == u"ekle"_s)
                QCOMPARE(doviz()->rowCount(), currencies + (allowed ? 1 : 0));
            if (command == u"sil"_s)
                QCOMPARE(s.dialogs.records.size(), 1); // the question or the refusal
            // The right is checked before the download starts: a refused user causes no request at
            // all.
            if (command == u"internet"_s)
                QCOMPARE(s.server.requested.size(), allowed ? 1 : 0);
        } else {
            kv::TFrm_Kur w;
            if (command == u"ekle"_s)
                w.kayitEkle();
            else if (command == u"tanimla"_s)
                w.dovizTanimla();
            else if (command == u"sil"_s)
                w.kayitSil();
            else if (command == u"tumunu"_s)
                w.tumunuSil();
            else
                w.internettenGuncelle();
            QCOMPARE(s.refused(), !allowed);
            if (command == u"ekle"_s)
                QCOMPARE(kur()->rowCount(), allowed ? 1 : 0);
            if (command == u"tanimla"_s)
                QCOMPARE(opened, allowed ? u"Döviz Tanımları"_s : QString());
            // A fresh company has no rates for today, so a permitted delete gets as far as the
            // notice that there is nothing to delete. A user without the right must see the
            // refusal instead, which means the right is tested before the empty list.
            if (command == u"sil"_s || command == u"tumunu"_s)
                QCOMPARE(s.dialogs.texts(),
                         QStringList{allowed ? u"Silinecek kayıt bulunamadı !"_s : u"Yetkiniz Yok !"_s});
            if (command == u"internet"_s)
                QCOMPARE(kur()->rowCount(), 4);
        }
    }

    void currencyNamesFromTheFeed_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Kaydet keeps") << true;
        QTest::newRow("Vazgeç discards") << false;
    }
    // The same download ends once with kaydet and once with vazgec. Either way the window shows
    // the new names beforehand; the difference lies in what the second connection reads
    // afterwards.
    void currencyNamesFromTheFeed()
    {
        QFETCH(bool, save);
        Session s(u"yonetici"_s);
        s.server.files.insert(u"/kurlar/today.xml"_s, fixture(u"today_20151204.xml"_s));
        kv::TFrm_Doviz w;
        QCOMPARE(w.windowTitle(), u"Döviz Tanımları"_s);
        QCOMPARE(w.grid()->footerText(u"KOD"_s), u"5"_s);
        w.internettenGuncelle();
        QVERIFY2(s.dialogs.records.isEmpty(), qPrintable(s.dialogs.texts().join(u" / "_s)));
        QCOMPARE(doviz()->rowCount(), 5); // undefined feed currencies are not added
        QVERIFY(doviz()->locate(u"KOD"_s, u"CHF"_s));
        QCOMPARE(doviz()->value(u"TANIM"_s).toString(), u"İSVİÇRE FRANGI"_s);
        QVERIFY(doviz()->locate(u"KOD"_s, u"TL"_s));
        QCOMPARE(doviz()->value(u"TANIM"_s).toString(), u"Türk Lirası"_s); // not in the feed
        if (save)
            w.kaydet();
        else
            w.vazgec();
        const QHash<QString, QString> names = s.committedNames();
        QCOMPARE(names.size(), 5);
        QCOMPARE(names[u"USD"_s], save ? u"ABD DOLARI"_s : u"ABD Doları"_s);
        QCOMPARE(names[u"GBP"_s], save ? u"İNGİLİZ STERLİNİ"_s : u"İngiliz Sterlini"_s);
    }

    // The feed renames currencies that exist and does not create them. With no currencies defined
    // the file is still requested, but the list stays empty.
    void emptyCurrencyListStaysEmpty()
    {
        Session s(u"yonetici"_s, {}, {u"DELETE FROM DOVIZ"_s});
        s.server.files.insert(u"/kurlar/today.xml"_s, fixture(u"today_20180212.xml"_s));
        kv::TFrm_Doviz w;
        w.internettenGuncelle();
        QCOMPARE(s.server.requested.size(), 1);
        QCOMPARE(doviz()->rowCount(), 0);
    }

    void ratesAreEditedInPlace()
    {
        const QString d = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        Session s(
            u"misafir"_s, {},
            {u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS) VALUES (NEXT VALUE FOR GEN_KUR_ID, '%1', 'USD', 1)"_s
                 .arg(d)});
        kv::TFrm_Kur w;
        kv::ui::GridProxyModel *proxy = w.grid()->proxyModel();
        QCOMPARE(w.grid()->cellText(0, u"KOD"_s), u"ABD Doları"_s);
        QCOMPARE(w.grid()->cellText(0, u"KODU"_s), u"USD"_s); // the code beside it, read-only
        QCOMPARE(w.grid()->cellText(0, u"DVALIS"_s), u"1"_s);
        QCOMPARE(w.grid()->cellText(0, u"TARIH"_s), QDate::currentDate().toString(u"dd.MM.yyyy"_s));
        QVERIFY(!(proxy->flags(proxy->index(0, proxy->columnOf(u"KODU"_s))) & Qt::ItemIsEditable));
        // Writes through the proxy model as a cell editor would, so the column mapping and the
        // immediate posting are tested along with the value.
        QVERIFY(proxy->setData(proxy->index(0, proxy->columnOf(u"DVALIS"_s)), 2.5));
        QVERIFY(!kur()->isEditing()); // posted at once
        QCOMPARE(kur()->value(u"DVALIS"_s).toDouble(), 2.5);
        // Rates show every decimal they have, in Turkish separators.
        for (const auto &[rate, text] : {std::pair{0.05019, u"0,05019"_s}, std::pair{43.1234, u"43,1234"_s},
                                         std::pair{1234.5, u"1.234,5"_s}, std::pair{2.5, u"2,5"_s}}) {
            QVERIFY(proxy->setData(proxy->index(0, proxy->columnOf(u"DVSATIS"_s)), rate));
            QCOMPARE(w.grid()->cellText(0, u"DVSATIS"_s), text);
        }

        const QModelIndex cell = proxy->index(0, proxy->columnOf(u"KOD"_s));
        QAbstractItemDelegate *delegate = w.grid()->view()->itemDelegateForIndex(cell);
        QCOMPARE(delegate, w.currencyEditor());
        // From here the test makes the calls a view makes during an edit: create the editor, load
        // it, store its value. The unique_ptr may own the combo although the viewport is its
        // parent, because a deleted child removes itself from its parent.
        std::unique_ptr<QWidget> editor(delegate->createEditor(w.grid()->view()->viewport(), {}, cell));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        QVERIFY(combo);
        QCOMPARE(combo->count(), 5);
        delegate->setEditorData(combo, cell);
        QCOMPARE(combo->currentText(), u"ABD Doları"_s);
        // Each entry shows the currency's name as text and carries the code as data, so the lookup
        // is by code, and the code is what setModelData writes to KOD.
        combo->setCurrentIndex(combo->findData(u"EUR"_s));
        delegate->setModelData(combo, proxy, cell);
        QVERIFY(!kur()->isEditing());
        QCOMPARE(kur()->value(u"KOD"_s).toString(), u"EUR"_s);
        QCOMPARE(kur()->rowCount(), 1);
        w.vazgec();
        // The row was changed from USD to EUR and given new rates, all posted to the dataset but
        // not committed. After cancelling, the database still holds USD with its old rate of 1.
        QCOMPARE(s.committedRates(QDate::currentDate())[u"USD"_s].dvAlis.toDouble(), 1.0);
    }

    // Down on the first row only moves the cursor and the count stays at five. Down on the last
    // row appends a sixth, makes it current (index 5, counted from zero) and gives it an ID at
    // once, with no dialog. Cancelling drops it again.
    void movingPastTheLastCurrencyAppendsOne()
    {
        Session s(u"misafir"_s); // no right is needed for typing into the list
        kv::TFrm_Doviz w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableView *view = w.grid()->view();
        view->setFocus();
        QVERIFY(doviz()->first());
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(doviz()->rowCount(), 5);
        QVERIFY(doviz()->last());
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(doviz()->rowCount(), 6);
        QCOMPARE(doviz()->currentRow(), 5);
        QVERIFY(!doviz()->value(u"ID"_s).isNull());
        QVERIFY(s.dialogs.records.isEmpty());
        w.vazgec();
        QCOMPARE(s.committedNames().size(), 5);
    }

    // The band's text must consist of three lines. The first is compared in full, the second by
    // its ending and the third by its beginning, so the rest of those two may change without
    // failing the test.
    void noticeBandText()
    {
        Session s(u"misafir"_s);
        kv::TFrm_Kur w;
        const QStringList lines = w.noticeBand()->text().split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], u"ÖNEMLİ:"_s);
        QVERIFY(lines[1].endsWith(u"Kurlar üzerinde değişiklik yapabilirisiniz."_s));
        QVERIFY(lines[2].startsWith(u"Türkiye Cumhuriyet Merkez Bankası tarafından her gün 15:30 da"_s));
    }
};

// Defined outside the class because a static const member of a class type such as QDate cannot be
// initialised in its declaration unless it is inline.
const QDate TestKur::kArchiveDay = QDate(2010, 8, 6);

// Supplies main() with an application object, which the windows need. The moc include after it is
// required because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestKur)
#include "test_kur.moc"
