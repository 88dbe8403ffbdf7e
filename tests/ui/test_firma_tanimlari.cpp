// The company definitions window and the VAT update on real databases.

#include "AppFixture.h"
#include "GridDriver.h"
#include "TestSupport.h"

#include "app/Firma_Tanimlari.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "masterdata/Kdv_Guncelle.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestFirmaTanimlari : public QObject
{
    Q_OBJECT

    struct Session
    {
        kvtest::AppFixture fixture;
        kv::ui::ScopedScriptedDialogs dialogs;
        Session()
        {
            QDir().mkpath(fixture.dataFolder() + u"/Bos_Data"_s);
            kvtest::makeCompanyDatabase(fixture.dataFolder() + u"/Bos_Data"_s, u"DATA.FDB"_s);
            fixture.signIn(u"yonetici"_s);
        }
        ~Session() { fixture.signOut(); }

        QStringList databases() const
        {
            return QDir(fixture.dataFolder()).entryList({u"*.FDB"_s}, QDir::Files, QDir::Name);
        }
        // The registry as another connection sees it: committed rows only.
        QStringList companies() const
        {
            fb::Attachment att;
            att.attach(kvtest::embedded(fixture.dataFolder() + u"/FIRMA.FDB"_s));
            fb::Transaction tr(att);
            fb::Statement st(att, tr, u"SELECT FIRMA_KODU, DATA_YOL FROM FIRMA_TANIM ORDER BY FIRMA_KODU"_s);
            st.open();
            QStringList out;
            while (st.fetch())
                out << st.value(0).toString() + u'|' + st.value(1).toString();
            return out;
        }
        QVariant inCompany(const QString &dataYol, const QString &sql) const
        {
            fb::Attachment att;
            att.attach(kvtest::embedded(fixture.dataFolder() + u'/' + dataYol + u".FDB"_s));
            fb::Transaction tr(att);
            fb::Statement st(att, tr, sql);
            st.open();
            return st.fetch() ? st.value(0) : QVariant();
        }
        QString lastText() const { return dialogs.records.isEmpty() ? QString() : dialogs.records.last().text; }
    };

    static void typeInto(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        kvtest::typeText(e, text);
    }

    // "Firma Ekle", a code and a title, "Kaydet".
    static bool addCompany(kv::TFrm_Firma_Tanimlari &w, const QString &code)
    {
        w.firmaEkle();
        typeInto(w.codeEdit(), code);
        typeInto(w.titleEdit(), code + u" Şubesi"_s);
        return w.kaydet();
    }

    static void deleteCompany(Session &s, kv::TFrm_Firma_Tanimlari &w, const QString &code)
    {
        QVERIFY(kv::Frm_DataModule_Firma->Tbl_Firma_Tanim->locate(u"FIRMA_KODU"_s, code));
        s.dialogs.answers = {true};
        w.firmaSil();
    }

private Q_SLOTS:
    void initTestCase()
    {
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    // An empty code stops before any file exists; a company added then has a database
    // made from the template, with its settings row, under a name of the moment.
    void addingCreatesTheDatabaseOnlyWithACode()
    {
        Session s;
        kv::TFrm_Firma_Tanimlari w;
        w.setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0)); });
        w.show();
        const QStringList before = s.databases();

        QVERIFY(!addCompany(w, QString()));
        QCOMPARE(s.lastText(), u"Firma kodu boş bırakılamaz. Lütfen firma kodu giriniz."_s);
        QCOMPARE(s.databases(), before);
        QCOMPARE(w.mode(), kv::TFrm_Firma_Tanimlari::Mode::New);

        typeInto(w.codeEdit(), u"SUBE"_s);
        QVERIFY(w.kaydet());
        QStringList companies = s.companies();
        QCOMPARE(companies.size(), 2);
        QCOMPARE(companies[0], u"MERKEZ|2024_10_00_00"_s);
        const QRegularExpression ofTheMoment(u"^SUBE2?\\|(2026_09_30_00_[0-9a-z]{6})$"_s);
        const QString first = ofTheMoment.match(companies[1]).captured(1);
        QVERIFY2(!first.isEmpty(), qPrintable(companies[1]));
        QCOMPARE(s.inCompany(first, u"SELECT COUNT(*) FROM TANIMLAR"_s).toInt(), 1);

        // Same second again: a database of its own.
        QVERIFY(addCompany(w, u"SUBE2"_s));
        companies = s.companies();
        QCOMPARE(companies.size(), 3);
        const QString second = ofTheMoment.match(companies[2]).captured(1);
        QVERIFY2(companies[2].startsWith(u"SUBE2|"_s) && !second.isEmpty() && second != first,
                 qPrintable(companies[2]));
        QCOMPARE(s.databases().size(), before.size() + 2);
    }

    void listCommandsWaitForTheEdit_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("Firma Ekle") << true;
        QTest::newRow("Firma Değiştir") << false;
    }
    // While a company is added or changed nothing that commits the registry runs, so
    // "Vazgeç" leaves the registry as it was; afterwards every command is back.
    void listCommandsWaitForTheEdit()
    {
        QFETCH(bool, adding);
        Session s;
        kv::TFrm_Firma_Tanimlari w;
        w.show();
        const QStringList before = s.companies();
        const QStringList commands{u"Firma Ekle"_s, u"Firma Değiştir"_s, u"Firma Sil"_s, u"Yedekle"_s,
                                   u"Yedekten Geri Yükle"_s};
        for (const QString &c : commands)
            QVERIFY2(w.command(c) && w.command(c)->isEnabled(), qPrintable(c));

        if (adding) {
            w.firmaEkle();
        } else {
            QVERIFY(kv::Frm_DataModule_Firma->Tbl_Firma_Tanim->locate(u"FIRMA_KODU"_s, u"MERKEZ"_s));
            w.firmaDegistir();
            typeInto(w.codeEdit(), u"DEGISTI"_s);
        }
        for (const QString &c : commands)
            QVERIFY2(!w.command(c)->isEnabled(), qPrintable(c));
        QVERIFY(!w.list()->isEnabled());
        QVERIFY(!w.closeButton()->isEnabled());

        // Reached some other way (a shortcut), they refuse and commit nothing.
        w.firmaSil();
        w.yedektenGeriYukle();
        w.yedekle();
        QCOMPARE(s.dialogs.texts(),
                 QStringList(3, u"Önce açık firma kaydını \"Kaydet\" ya da \"Vazgeç\" ile bitiriniz."_s));
        QCOMPARE(s.companies(), before);

        w.vazgec();
        QCOMPARE(s.companies(), before);
        QCOMPARE(kv::Frm_DataModule_Firma->Tbl_Firma_Tanim->rowCount(), before.size());
        for (const QString &c : commands)
            QVERIFY2(w.command(c)->isEnabled(), qPrintable(c));
        QVERIFY(w.list()->isEnabled());
    }

    // A database two rows of an older registry name (one made before database names
    // were unique) is kept while one still names it: only the row goes; the last row
    // to name it takes it along.
    void sharedDatabaseStaysWithTheOtherCompany()
    {
        Session s;
        {
            kv::TFrm_Firma_Tanimlari w;
            w.setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)); });
            w.show();
            QVERIFY(addCompany(w, u"SUBE"_s));
        }
        const QString shared = s.companies().filter(u"SUBE|"_s).value(0).section(u'|', 1);
        QVERIFY(!shared.isEmpty());
        s.fixture.signOut();
        s.fixture.registrySql(u"DROP INDEX UNQ_FIRMA_DATA_YOL"_s);
        s.fixture.registrySql(u"INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) VALUES "
                              "(GEN_ID(GEN_FIRMA_TANIM_ID, 1), 'SUBE_ESKI', 'Eski', '%1')"_s.arg(shared));
        s.fixture.signIn(u"yonetici"_s); // the index cannot come back while the rows share
        kv::TFrm_Firma_Tanimlari w;
        w.show();

        deleteCompany(s, w, u"SUBE"_s);
        QVERIFY2(s.dialogs.records.size() == 1 && s.dialogs.records[0].kind == u"question"_s &&
                     s.lastText().contains(u"SUBE_ESKI kodlu firma da kullandığı için veri tabanı silinmeyecek"_s),
                 qPrintable(s.dialogs.texts().join(u" / "_s)));
        QCOMPARE(s.companies(), (QStringList{u"MERKEZ|2024_10_00_00"_s, u"SUBE_ESKI|"_s + shared}));
        QVERIFY(s.databases().contains(shared + u".FDB"_s));
        QCOMPARE(s.inCompany(shared, u"SELECT COUNT(*) FROM TANIMLAR"_s).toInt(), 1);

        s.dialogs.records.clear();
        deleteCompany(s, w, u"SUBE_ESKI"_s);
        QCOMPARE(s.dialogs.texts(), QStringList{u"Firma kaydını silmek istiyor musunuz ?"_s});
        QCOMPARE(s.companies(), QStringList{u"MERKEZ|2024_10_00_00"_s});
        QVERIFY(!s.databases().contains(shared + u".FDB"_s));
    }

    void backupIsOwnerOnly_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("new file") << false;
        QTest::newRow("over a file all may read") << true;
    }
    // Whatever the umask or the file it replaces, a backup is the owner's alone; it
    // restores as a company whose code the list shows whole.
    void backupIsOwnerOnly()
    {
        QFETCH(bool, replacing);
        Session s;
        QTemporaryDir dir;
        const QString file = dir.filePath(u"MERKEZ.fbk"_s);
        if (replacing) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("eski");
            f.close();
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                    QFile::ReadOther));
        }
        const mode_t oldMask = ::umask(022);
        const auto restoreMask = qScopeGuard([&] { ::umask(oldMask); });

        kv::TFrm_Firma_Tanimlari w;
        w.setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)); });
        w.show();
        QVERIFY(kv::Frm_DataModule_Firma->Tbl_Firma_Tanim->locate(u"FIRMA_KODU"_s, u"MERKEZ"_s));
        s.dialogs.answers = {file};
        w.yedekle();
        QCOMPARE(s.lastText(), u"Firma yedeklendi: %1"_s.arg(file));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));

        s.dialogs.answers = {file};
        w.yedektenGeriYukle();
        const QStringList restored =
            s.companies().filter(QRegularExpression(u"^YEDEK_(2026_23_59_59_[0-9a-z]{6})\\|\\1$"_s));
        QVERIFY2(restored.size() == 1, qPrintable(s.companies().join(u", "_s)));
        const QString code = restored[0].section(u'|', 0, 0);
        QAbstractItemView *view = w.list()->view();
        int logical = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == u"Firma Kodu"_s)
                logical = c;
        QVERIFY(logical >= 0);
        const int needed = view->fontMetrics().horizontalAdvance(code) +
                           2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        QVERIFY2(w.list()->view()->horizontalHeader()->sectionSize(logical) >= needed,
                 qPrintable(u"%1 < %2"_s.arg(w.list()->view()->horizontalHeader()->sectionSize(logical)).arg(needed)));
    }

    // The signed-in company and one in use elsewhere are refused and stay; a company
    // nobody uses goes with its database, and stays gone after a restart.
    void deletingRefusesCompaniesInUse()
    {
        Session s;
        const QStringList initial = s.companies();
        {
            kv::TFrm_Firma_Tanimlari w;
            w.setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)); });
            w.show();
            QVERIFY(addCompany(w, u"SUBE"_s));
            const QStringList withBranch = s.companies();
            const QString branch = withBranch.filter(u"SUBE|"_s).value(0).section(u'|', 1);
            QVERIFY(!branch.isEmpty());

            // Refused before asking anything.
            s.dialogs.records.clear();
            deleteCompany(s, w, u"MERKEZ"_s);
            QCOMPARE(s.dialogs.records.size(), 1);
            QCOMPARE(s.dialogs.records[0].kind, u"message"_s);
            QVERIFY2(s.lastText().startsWith(u"Şu anda çalıştığınız firma silinemez."_s), qPrintable(s.lastText()));
            s.dialogs.answers.clear();
            QCOMPARE(s.companies(), withBranch);

            {
                fb::Attachment other;
                other.attach(kvtest::embedded(s.fixture.dataFolder() + u'/' + branch + u".FDB"_s));
                deleteCompany(s, w, u"SUBE"_s);
                QVERIFY2(s.lastText().startsWith(u"Bu firmanın veri tabanı şu anda kullanılıyor"_s),
                         qPrintable(s.lastText()));
                QCOMPARE(s.companies(), withBranch);
                QVERIFY(s.databases().contains(branch + u".FDB"_s));
                // The window lists it again.
                QVERIFY(kv::Frm_DataModule_Firma->Tbl_Firma_Tanim->locate(u"FIRMA_KODU"_s, u"SUBE"_s));
            }

            deleteCompany(s, w, u"SUBE"_s);
            QCOMPARE(s.companies(), initial);
            QVERIFY(!s.databases().contains(branch + u".FDB"_s));
        }
        s.fixture.signOut();
        s.fixture.signIn(u"yonetici"_s);
        kv::TFrm_Firma_Tanimlari again;
        QVERIFY(!kv::Frm_DataModule_Firma->Tbl_Firma_Tanim->locate(u"FIRMA_KODU"_s, u"SUBE"_s));
        QCOMPARE(kv::Frm_DataModule_Firma->Tbl_Firma_Tanim->rowCount(), 1);
    }

    void vatUpdate_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("after"); // KDV_ORANI of the products by code, NULL as "-"
        QTest::addColumn<int>("changed");
        QTest::newRow("18 to 20") << 18 << 20 << u"A:20 B:8 C:0 D:- E:20"_s << 2;
        QTest::newRow("0 is not empty") << 0 << 1 << u"A:18 B:8 C:1 D:- E:18"_s << 1;
        QTest::newRow("no product has it") << 5 << 10 << u"A:18 B:8 C:0 D:- E:18"_s << 0;
    }
    // Only products with the old rate change; document lines keep the rates they have.
    void vatUpdate()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, after);
        QFETCH(int, changed);
        Session s;
        s.fixture.companySql({
            u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, KDV_ORANI) VALUES (GEN_ID(GEN_STOK_KARTI_ID, 1), 'A', 'A', 18)"_s,
            u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, KDV_ORANI) VALUES (GEN_ID(GEN_STOK_KARTI_ID, 1), 'B', 'B', 8)"_s,
            u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, KDV_ORANI) VALUES (GEN_ID(GEN_STOK_KARTI_ID, 1), 'C', 'C', 0)"_s,
            u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, KDV_ORANI) VALUES (GEN_ID(GEN_STOK_KARTI_ID, 1), 'D', 'D', NULL)"_s,
            u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, KDV_ORANI) VALUES (GEN_ID(GEN_STOK_KARTI_ID, 1), 'E', 'E', 18)"_s,
            u"INSERT INTO TEKLIF (ID, EVRAK_NO) VALUES (GEN_ID(GEN_TEKLIF_ID, 1), 'T-1')"_s,
            u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_KODU, KDV_ORANI) SELECT GEN_ID(GEN_TEKLIF_SATIR_ID, 1), ID, 'A', 18 FROM TEKLIF"_s,
        });
        kv::TFrm_Kdv_Guncelle w;
        w.show();
        w.oldRate()->setValue(from);
        w.newRate()->setValue(to);
        w.topluKdvGuncelle();
        QCOMPARE(s.lastText(), u"KDV güncelleme tamamlandı. %1 ürünün KDV oranı %%2 yerine %%3 oldu."_s.arg(changed).arg(from).arg(to));

        QStringList rates;
        for (const QString code : {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}) {
            const QVariant v = s.fixture.committed(u"SELECT KDV_ORANI FROM STOK_KARTI WHERE STOK_KODU = '%1'"_s.arg(code));
            rates << code + u':' + (v.isNull() ? u"-"_s : QString::number(v.toInt()));
        }
        QCOMPARE(rates.join(u' '), after);
        QCOMPARE(s.fixture.committed(u"SELECT KDV_ORANI FROM TEKLIF_SATIR"_s).toInt(), 18);
    }
};

QTEST_MAIN(TestFirmaTanimlari)
#include "test_firma_tanimlari.moc"
