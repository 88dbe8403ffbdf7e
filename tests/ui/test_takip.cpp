// Appointments and tasks on a real company database: the lists' presets in their three
// modes, copies, prints; and the warnings window hosting the five follow-up lists, on a
// fixture and on the demo data.

#include "FollowUpSession.h"
#include "PrintCapture.h"

#include "app/UyariAcilis.h"
#include "data/DataFolderSetup.h"
#include "followup/Cagri_Liste.h"
#include "followup/Gorev.h"
#include "followup/Gorev_Liste.h"
#include "followup/Hatirlatma.h"
#include "followup/Onayi_Gelen.h"
#include "followup/Randevu.h"
#include "followup/Randevu_Liste.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using kvtest::FollowUpSession;

namespace {

kv::TFrm_DataModule *dm() { return kv::Frm_DataModule; }

// The same five records in RANDEVU (R-*) and GOREV (G-*), dated (appointment date, task
// start) relative to today: 1 today for Işık Elektrik, the administrator's, pending; 2 today
// for Ayşe'nin Bahçesi, Ayşe's, pending; 3 today for Işık Elektrik, done; 4 tomorrow for Işık
// Elektrik, pending; 5 yesterday for Ayşe'nin Bahçesi, Ayşe's, pending. R-4 and G-4 carry
// every column a copy keeps.
QStringList records()
{
    const QString admin = u"Sistem Yöneticisi"_s, ayse = u"Ayşe Demir"_s;
    const QList<std::tuple<int, int, int, QString, QString>> rows = {
        {1, 0, 1, admin, u"Bekliyor"_s},    {2, 0, 2, ayse, u"Bekliyor"_s}, {3, 0, 1, admin, u"Tamamlandı"_s},
        {4, 1, 1, admin, u"Bekliyor"_s},    {5, -1, 2, ayse, u"Bekliyor"_s}};
    QStringList sql;
    for (const auto &[n, day, customer, who, state] : rows) {
        const QString d = FollowUpSession::day(day);
        sql << u"INSERT INTO RANDEVU (ID, KAYIT_TARIHI, TARIH, SAAT, CARI_KART_ID, GOREVLENDIRILEN, GOREVLENDIREN, "
               "KONU, YER, DURUMU, ACIKLAMA, EKLEYEN, EKLEYEN_TARIH) VALUES (%1, '2030-01-02', %2, '14:45:00', %3, "
               "'%4', 'Ayşe Demir', 'R-%5', 'Şantiye %5', '%6', 'Numuneler götürülecek', 'Sistem Yöneticisi', "
               "'2030-01-02')"_s.arg(600 + n)
                   .arg(d)
                   .arg(customer)
                   .arg(who)
                   .arg(n)
                   .arg(state)
            << u"INSERT INTO GOREV (ID, KAYIT_TARIHI, BASLAMA_TARIHI, BITIS_TARIHI, CARI_KART_ID, ONCELIK, "
               "GOREVLENDIRILEN, GOREVLENDIREN, KONU, ACIKLAMA, DURUMU, GERCEKLESME_TARIHI, EKLEYEN, EKLEYEN_TARIH) "
               "VALUES (%1, '2030-01-02', %2, '2030-07-01', %3, 'Yüksek', '%4', 'Ayşe Demir', 'G-%5', "
               "'Katalog hazırlanacak', '%6', '2030-06-30', 'Sistem Yöneticisi', '2030-01-02')"_s.arg(700 + n)
                   .arg(d)
                   .arg(customer)
                   .arg(who)
                   .arg(n)
                   .arg(state);
    }
    return sql;
}

struct Session : FollowUpSession
{
    explicit Session(const QString &user = u"yonetici"_s) : FollowUpSession(user, records()) {}
};

std::unique_ptr<kv::FollowUpList> makeList(bool tasks, int mode)
{
    if (tasks)
        return std::make_unique<kv::TFrm_Gorev_Liste>(mode);
    return std::make_unique<kv::TFrm_Randevu_Liste>(mode);
}

QStringList subjects(const kv::FollowUpList &list)
{
    QStringList s = kvtest::column(list.list(), u"KONU"_s);
    s.sort();
    return s;
}

// "R-1, R-2" for the appointments, "G-1, G-2" for the tasks.
QStringList named(bool tasks, const QList<int> &numbers)
{
    QStringList out;
    for (int n : numbers)
        out << (tasks ? u"G-%1"_s : u"R-%1"_s).arg(n);
    return out;
}

} // namespace

class TestTakip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kvtest::createProgram(this); }

    // From the toolbar: today's pending ones; for a customer: that customer's, and all his
    // pending ones once the dates are cleared; in the warnings window: the signed-in
    // user's pending ones of today.
    void presets_data()
    {
        QTest::addColumn<bool>("tasks");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QList<int>>("withoutDates");
        for (const bool tasks : {false, true}) {
            const char *kind = tasks ? "tasks" : "appointments";
            QTest::addRow("%s, toolbar", kind) << tasks << 1 << u"yonetici"_s << QList<int>{1, 2}
                                               << QList<int>{1, 2, 4, 5};
            QTest::addRow("%s, customer", kind) << tasks << 2 << u"yonetici"_s << QList<int>{1} << QList<int>{1, 4};
            QTest::addRow("%s, warnings", kind) << tasks << 3 << u"yonetici"_s << QList<int>{1} << QList<int>{1, 4};
            QTest::addRow("%s, warnings, other user", kind) << tasks << 3 << u"ayse"_s << QList<int>{2}
                                                            << QList<int>{2, 5};
        }
    }
    void presets()
    {
        QFETCH(bool, tasks);
        QFETCH(int, mode);
        QFETCH(QString, user);
        QFETCH(QList<int>, expected);
        QFETCH(QList<int>, withoutDates);
        Session s(user);
        s.customerPageOn(1);
        const std::unique_ptr<kv::FollowUpList> list = makeList(tasks, mode);
        QCOMPARE(subjects(*list), named(tasks, expected));
        QCOMPARE(list->query(u"DURUMU"_s).toString(), u"Bekliyor"_s);
        const QString range = tasks ? u"BASLAMA_TARIHI"_s : u"TARIH"_s;
        QCOMPARE(list->query(range), QVariant(QVariantList{s.today(), s.today()}));
        list->setRange(range, {}, {});
        list->sorgula();
        QCOMPARE(subjects(*list), named(tasks, withoutDates));
        // One end of a range alone sets no condition either.
        list->setRange(range, s.today(), {});
        list->sorgula();
        QCOMPARE(subjects(*list), named(tasks, withoutDates));
    }

    // A copy holds every column of the row the list shows but the key, and the creator
    // stamps of a new record: the user who copied it, today.
    void copies_data()
    {
        QTest::addColumn<bool>("tasks");
        QTest::newRow("appointment") << false;
        QTest::newRow("task") << true;
    }
    void copies()
    {
        QFETCH(bool, tasks);
        Session s(u"ayse"_s);
        const std::unique_ptr<kv::FollowUpList> list = makeList(tasks, kv::ListFromToolbar);
        list->show();
        list->setRange(tasks ? u"BASLAMA_TARIHI"_s : u"TARIH"_s, {}, {});
        list->sorgula();
        list->grid()->setFilterText(u"KONU"_s, tasks ? u"G-4"_s : u"R-4"_s);
        list->grid()->applyFiltersNow();
        const QString table = tasks ? u"GOREV"_s : u"RANDEVU"_s;
        const int source = tasks ? 704 : 604;
        QVariant copy;
        const int r = kvtest::withWindow<kv::FollowUpEditor>([&] { list->kopyala(); },
                                                             [&](kv::FollowUpEditor *e) {
                                                                 copy = e->record()->value(u"ID"_s);
                                                                 QCOMPARE(e->stampText(u"EKLEYEN"_s), u"Ayşe Demir"_s);
                                                                 e->kaydet();
                                                             });
        QCOMPARE(r, int(QDialog::Accepted));
        QVERIFY(copy.toInt() > 1000);
        // Every column but the key and the four stamps is the source's.
        QStringList kept;
        fb::Statement columns(dm()->IBDatabase, dm()->IBTransaction,
                              u"SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' "
                              "AND RDB$FIELD_NAME NOT IN ('ID', 'EKLEYEN', 'EKLEYEN_TARIH', 'DUZENLEYEN', "
                              "'DUZENLEYEN_TARIH')"_s.arg(table));
        columns.open();
        while (columns.fetch())
            kept << columns.value(0).toString();
        QVERIFY(kept.contains(u"ACIKLAMA"_s) && kept.size() >= 9);
        for (const QString &c : std::as_const(kept)) {
            const QString sql = u"SELECT CAST(%1 AS VARCHAR(200)) FROM %2 WHERE ID = %3"_s.arg(c, table);
            QCOMPARE(s.committed(sql.arg(copy.toInt())), s.committed(sql.arg(source)));
        }
        QCOMPARE(s.committed(u"SELECT EKLEYEN FROM %1 WHERE ID = %2"_s.arg(table).arg(copy.toInt())).toString(),
                 u"Ayşe Demir"_s);
        QCOMPARE(s.committed(u"SELECT EKLEYEN_TARIH FROM %1 WHERE ID = %2"_s.arg(table).arg(copy.toInt())).toDate(),
                 s.today());
        QCOMPARE(s.committed(u"SELECT DUZENLEYEN FROM %1 WHERE ID = %2"_s.arg(table).arg(copy.toInt())).toString(),
                 u"Ayşe Demir"_s);
        QVERIFY(subjects(*list).count(tasks ? u"G-4"_s : u"R-4"_s) == 2); // the list read again

        // On a list the grid shows empty: the notice, no editor.
        list->grid()->setFilterText(u"KONU"_s, u"yok"_s);
        list->grid()->applyFiltersNow();
        QCOMPARE(kvtest::withWindow<kv::FollowUpEditor>([&] { list->kopyala(); }, [](kv::FollowUpEditor *) {}), -2);
        QVERIFY(s.said(u"Bilgi"_s, u"Kayıt bulunumadı !"_s, kv::ui::Icon::Information));
    }

    // "Yazdır" prints the rows the list shows after its grid filter.
    // What an appointment or a task cannot be is said, and the editor stays open for it.
    void editorsRefuseWhatCannotBe_data()
    {
        QTest::addColumn<bool>("task");
        QTest::addColumn<QVariantHash>("values");
        QTest::addColumn<QString>("message"); // empty: stored
        const QVariantHash complete = {{u"CARI_KART_ID"_s, 1}, {u"GOREVLENDIRILEN"_s, u"Ayşe Demir"_s},
                                       {u"KONU"_s, u"Numune"_s}};
        QVariantHash noSubject = complete;
        noSubject.remove(u"KONU"_s);
        QTest::newRow("empty appointment")
            << false << QVariantHash{}
            << u"Randevu kaydedilmedi: müşteri, randevuya gidecek kişi ve randevu konusu boş bırakılamaz."_s;
        QTest::newRow("appointment without subject")
            << false << noSubject << u"Randevu kaydedilmedi: randevu konusu boş bırakılamaz."_s;
        QTest::newRow("complete appointment") << false << complete << QString();
        const QDate today = FollowUpSession::today();
        QTest::newRow("task ending before it starts")
            << true << QVariantHash{{u"BASLAMA_TARIHI"_s, today}, {u"BITIS_TARIHI"_s, today.addDays(-2)}}
            << u"Görev kaydedilmedi: bitiş tarihi (10.06.2030) başlama tarihinden (12.06.2030) önce olamaz."_s;
        QTest::newRow("task ending the day it starts")
            << true << QVariantHash{{u"BASLAMA_TARIHI"_s, today}, {u"BITIS_TARIHI"_s, today}} << QString();
    }
    void editorsRefuseWhatCannotBe()
    {
        QFETCH(bool, task);
        QFETCH(QVariantHash, values);
        QFETCH(QString, message);
        Session s;
        const QString table = task ? u"GOREV"_s : u"RANDEVU"_s;
        const int before = s.count(table);
        bool stayedOpen = false;
        const auto script = [&](kv::FollowUpEditor *e) {
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                e->record()->setValue(it.key(), it.value());
            e->kaydet();
            stayedOpen = e->isVisible();
        };
        const int r = task ? kvtest::withWindow<kv::FollowUpEditor>(
                                 [] { kv::FollowUpEditor::run<kv::TFrm_Gorev>(nullptr, {}); }, script)
                           : kvtest::withWindow<kv::FollowUpEditor>(
                                 [] { kv::FollowUpEditor::run<kv::TFrm_Randevu>(nullptr, {}); }, script);
        if (message.isEmpty()) {
            QCOMPARE(r, int(QDialog::Accepted));
            QCOMPARE(s.count(table), before + 1);
            QVERIFY(s.dialogs.records.isEmpty());
        } else {
            QVERIFY(stayedOpen);
            QVERIFY(s.said(u"Uyarı"_s, message, kv::ui::Icon::Warning));
            QCOMPARE(s.count(table), before);
        }
    }

    void prints_data()
    {
        QTest::addColumn<bool>("tasks");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("printed");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("appointments") << false << QString() << QList<int>{1, 2} << QList<int>{3, 4, 5};
        QTest::newRow("appointments, filtered") << false << u"Bahçe"_s << QList<int>{2} << QList<int>{1, 3, 4, 5};
        QTest::newRow("tasks") << true << QString() << QList<int>{1, 2} << QList<int>{3, 4, 5};
        QTest::newRow("tasks, filtered") << true << u"Işık"_s << QList<int>{1} << QList<int>{2, 3, 4, 5};
    }
    void prints()
    {
        QFETCH(bool, tasks);
        QFETCH(QString, filter);
        QFETCH(QList<int>, printed);
        QFETCH(QList<int>, left);
        Session s;
        const std::unique_ptr<kv::FollowUpList> list = makeList(tasks, kv::ListFromToolbar);
        list->show();
        list->grid()->setFilterText(u"UNVANI"_s, filter);
        list->grid()->applyFiltersNow();
        const QString text = kvtest::previewText([&] { list->yazdir(); }, s.folder.path());
        QVERIFY2(text.contains(tasks ? u"GÖREV LİSTESİ"_s : u"RANDEVU LİSTESİ"_s), qPrintable(text));
        for (const QString &n : named(tasks, printed))
            QVERIFY2(text.contains(n), qPrintable(n + u"\n"_s + text));
        for (const QString &n : named(tasks, left))
            QVERIFY2(!text.contains(n), qPrintable(n + u"\n"_s + text));
        QVERIFY2(text.contains(tasks ? u"Yüksek"_s : u"14:45"_s), qPrintable(text));
    }

    // The warnings window hosts the five lists in their order, the three follow-up lists in
    // the warnings mode without "Kapat"; closing it closes every hosted list.
    void warningsWindowHostsTheLists()
    {
        Session s;
        QStringList titles;
        QList<bool> hosted;
        const int r = kvtest::withWindow<kv::TFrm_Uyari>(
            [] {
                kv::TFrm_Uyari w;
                kv::ui::ModalOpener::exec(&w);
            },
            [&](kv::TFrm_Uyari *w) {
                for (int i = 0; i < w->pages()->count(); ++i)
                    titles << w->pages()->tabText(i);
                hosted << bool(qobject_cast<kv::TFrm_Onayi_Gelen *>(w->hosted(titles[0])))
                       << bool(qobject_cast<kv::TFrm_Hatirlatma *>(w->hosted(titles[1])));
                for (int i = 2; i < 5; ++i) {
                    auto *list = qobject_cast<kv::FollowUpList *>(w->hosted(titles[i]));
                    hosted << bool(list && list->mode() == kv::ListInWarnings && !list->closeButton()->isVisibleTo(list));
                }
                QCOMPARE(kvtest::column(dm()->Tbl_Gorev_Liste, u"KONU"_s), QStringList{u"G-1"_s});
                QCOMPARE(kvtest::column(dm()->Tbl_Randevu_Liste, u"KONU"_s), QStringList{u"R-1"_s});
                QVERIFY(dm()->Tbl_Cagri_Liste->isActive());
                w->accept();
            });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(titles, (QStringList{u"Geçerlilik Süresi Gelen Teklifler"_s, u"Hatırlatma Zamanı Gelen Teklifler"_s,
                                      u"Görev Listesi"_s, u"Randevu Listesi"_s, u"Görüşme Listesi"_s}));
        QCOMPARE(hosted, QList<bool>(5, true));
        for (kv::Dataset *d : {dm()->Tbl_Onayi_Gelen, dm()->Tbl_Hatirlatma, dm()->Tbl_Gorev_Liste,
                               dm()->Tbl_Randevu_Liste, dm()->Tbl_Cagri_Liste})
            QVERIFY2(!d->isActive(), qPrintable(d->objectName()));
    }

    // On the demo data, made today, every page of the warnings window has work to show.
    // With KV_UYARI_SCREENSHOT set the window is written there as a picture.
    void demoDataFillsEveryPage()
    {
        kvtest::AppFixture fixture;
        kv::ui::ScopedScriptedDialogs dialogs;
        // One moment for the data and the lists, even across midnight; the database's own
        // day (the days passed since validity) matches it but for that moment.
        kv::Clock::set(QDateTime::currentDateTime());
        const auto restore = qScopeGuard([] { kv::Clock::set({}); });
        kv::DataFolderSetup::addDemoData(fixture.companyPath(), u"SYSDBA"_s, QString(), u"Sistem Yöneticisi"_s, 40,
                                         40, 40);
        fixture.signIn(u"yonetici"_s);
        const auto signOut = qScopeGuard([&] { fixture.signOut(); });
        QList<int> rows;
        kvtest::withWindow<kv::TFrm_Uyari>(
            [] {
                kv::TFrm_Uyari w;
                kv::ui::ModalOpener::exec(&w);
            },
            [&](kv::TFrm_Uyari *w) {
                for (kv::Dataset *d : {dm()->Tbl_Onayi_Gelen, dm()->Tbl_Hatirlatma, dm()->Tbl_Gorev_Liste,
                                       dm()->Tbl_Randevu_Liste, dm()->Tbl_Cagri_Liste})
                    rows << d->rowCount();
                // "%1" in the name: one picture per page.
                if (const QString shot = qEnvironmentVariable("KV_UYARI_SCREENSHOT"); !shot.isEmpty()) {
                    for (int i = 0; i < (shot.contains(u"%1"_s) ? w->pages()->count() : 1); ++i) {
                        w->pages()->setCurrentIndex(i);
                        QApplication::processEvents();
                        w->grab().save(shot.contains(u"%1"_s) ? shot.arg(i) : shot);
                    }
                    w->pages()->setCurrentIndex(0);
                }
                w->accept();
            });
        QCOMPARE(rows.size(), 5);
        for (int n : std::as_const(rows))
            QVERIFY2(n > 0, qPrintable(QString::number(n)));
        QVERIFY2(dialogs.records.isEmpty(), qPrintable(dialogs.texts().join(u" / "_s)));
    }
};

QTEST_MAIN(TestTakip)
#include "test_takip.moc"
