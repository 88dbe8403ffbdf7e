// The reminder and validity lists on a real company database: the five date tabs around
// today, current versions only, the open statuses of the validity list, the
// representative filter and its footer, and the quotation list's commands on the row shown.

#include "FollowUpSession.h"
#include "QuotationSession.h"

#include "app/UyariAcilis.h"
#include "documents/Teklif_Formu.h"
#include "followup/Hatirlatma.h"
#include "followup/Onayi_Gelen.h"
#include "ui/DataGrid.h"

#include <QTabBar>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// The tests open a follow-up window over a Session, which supplies a signed-in user, a set of
// quotations and a clock fixed at kToday, and then compare document numbers, footers and dialogs
// with what that user should see. The windows read through the global data module that dm()
// returns, so the datasets can be examined beside the grid. To tell whether a list was read again,
// some tests change a row behind the window's back and look for it later. Modal editors are driven
// by kvtest::withWindow, which takes one function that opens the window and another that acts on
// it.
kv::TFrm_DataModule *dm() { return kv::Frm_DataModule; }

// All offsets count from this day. commands() also writes it as the literal '2030-06-12', so the
// two must change together.
const QDate kToday(2030, 6, 12);

// Quotations whose reminder and validity dates both lie `offset` days from today; T-401
// of the session (EUR, no lines) has neither. Three carry lines, so that their totals
// differ, in three currencies.
QStringList quotations()
{
    // The defaults, TL at rate 1, let most rows leave out the currency.
    struct Q
    {
        int id;
        QString number;
        int offset;
        QString status;
        QString rep;
        int revision;
        double amount;
        QString currency = u"TL"_s;
        double rate = 1;
    };
    const QString admin = u"Sistem Yöneticisi"_s, ayse = u"Ayşe Demir"_s;
    // The rows sit on the edges of the tabs: offsets 7 and 8 lie on either side of the week's end,
    // -1 and 1 on either side of today. T-Arşiv is due today but has revision 1, so no tab may
    // show it. T-Kabul, T-İptal and T-Ertelendi carry statuses that the validity list leaves out.
    const QList<Q> rows = {
        {410, u"T-0"_s, 0, u"BEKLEMEDE"_s, admin, 0, 100},
        {411, u"T-Dün"_s, -1, u"ONAYLANDI"_s, ayse, 0, 250, u"EUR"_s, 50},
        {412, u"T-7"_s, 7, u"GÖNDERİLDİ"_s, ayse, 0, 40, u"USD"_s, 40},
        {413, u"T-8"_s, 8, u"BEKLEMEDE"_s, admin, 0, 0},
        {414, u"T-Yarın"_s, 1, u"BEKLEMEDE"_s, ayse, 0, 0},
        {415, u"T-Arşiv"_s, 0, u"BEKLEMEDE"_s, ayse, 1, 0},
        {416, u"T-Kabul"_s, 0, u"KABUL EDİLDİ"_s, ayse, 0, 0},
        {417, u"T-İptal"_s, 0, u"İPTAL EDİLDİ"_s, admin, 0, 0},
        {418, u"T-Ertelendi"_s, 3, u"ERTELENDİ"_s, ayse, 0, 0},
    };
    QStringList sql;
    for (const Q &q : rows) {
        // An offset of -1 gives "2030-06-11". The same text fills the document, reminder and
        // validity dates, because %4 occurs three times in the statement.
        const QString day = kToday.addDays(q.offset).toString(Qt::ISODate);
        // arg() fills the lowest remaining placeholder, so the calls must follow the numbering:
        // id, revision, then number, day and currency together, then rate, and last status and
        // representative.
        sql << u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, "
               "UYGULANAN_KUR, TEKLIF_SON_DURUM, SATIS_TEMSILCISI, ANIMSAT, HATIRLATMA, GECERLILIK_TARIHI) VALUES "
               "(%1, 1, %2, '%3', '%4', 2, '%5', %6, '%7', '%8', 'True', '%4', '%4')"_s.arg(q.id)
                   .arg(q.revision)
                   .arg(q.number, day, q.currency)
                   .arg(q.rate)
                   .arg(q.status, q.rep);
        // One line with quantity 1 and no VAT makes the quotation's total equal the amount: T-Dün
        // totals 250 EUR, not 250 times its rate of 50. Rows with amount 0 get no line and add
        // nothing to a sum.
        if (q.amount > 0)
            sql << u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_ADI, MIKTAR, BIRIM_FIYAT, KDV_ORANI, TEKLIF_KUR, "
                   "TEKLIF_PARA_BIRIMI) VALUES (GEN_ID(GEN_TEKLIF_SATIR_ID, 1), %1, 'Hizmet', 1, %2, 0, %3, '%4')"_s
                       .arg(q.id)
                       .arg(q.amount)
                       .arg(q.rate)
                       .arg(q.currency);
    }
    return sql;
}

struct Session : kvtest::QuotationSession
{
    explicit Session(const QString &user = u"yonetici"_s) : kvtest::QuotationSession(user, quotations())
    {
        // Set before any window is made, since the windows work out their date ranges from the
        // current day.
        kv::Clock::set(QDateTime(kToday, QTime(9, 0)));
    }
    // The clock is shared by the whole program, so the fixed time is cleared here to keep it from
    // reaching the next test.
    ~Session() { kv::Clock::set({}); }
};

// Sorts the document numbers so that a comparison checks which rows are listed and not their
// order.
QStringList listed(kv::Dataset *list)
{
    QStringList out = kvtest::column(list, u"EVRAK_NO"_s);
    out.sort();
    return out;
}

// Gives the expected values the same ordering as listed(), so the tables may name Turkish letters
// in any order. The list is taken by value, so the caller's copy is not reordered.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

class TestHatirlatma : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kvtest::createProgram(this); }

    // Which quotations each tab keeps, for both lists and each kind of user. The amount
    // footer sums what the user sees, each currency apart.
    void tabs_data()
    {
        QTest::addColumn<bool>("reminders");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("expected");
        // An empty sum means that the amount footer is not checked for that row.
        QTest::addColumn<QString>("sum");
        using T = kv::QuotationFollowUp;
        const QString admin = u"yonetici"_s;
        // Accepted and cancelled quotations still remind; compare the validity row for today,
        // which keeps only T-0.
        QTest::newRow("reminders, today") << true << admin << int(T::BuGun)
                                          << QStringList{u"T-0"_s, u"T-Kabul"_s, u"T-İptal"_s} << QString();
        QTest::newRow("reminders, tomorrow") << true << admin << int(T::Yarin) << QStringList{u"T-Yarın"_s}
                                             << QString();
        // The week runs from today through day 7: T-7 is in, T-8 and yesterday's T-Dün are out.
        // The sum is T-0's 100 TL and T-7's 40 USD; the other four have no lines.
        QTest::newRow("reminders, week") << true << admin << int(T::BirHaftalik)
                                         << QStringList{u"T-0"_s, u"T-7"_s, u"T-Ertelendi"_s, u"T-Kabul"_s,
                                                        u"T-Yarın"_s, u"T-İptal"_s}
                                         << u"100,00 TL; 40,00 USD"_s;
        // Overdue means strictly before today, so what is due today does not appear.
        QTest::newRow("reminders, overdue") << true << admin << int(T::SuresiGecenler) << QStringList{u"T-Dün"_s}
                                            << u"250,00 EUR"_s;
        // T-401, which has no dates, appears in this tab alone. The amounts stay apart by currency
        // and are never converted into one total.
        QTest::newRow("reminders, all") << true << admin << int(T::Tumu)
                                        << QStringList{u"T-0"_s,      u"T-401"_s, u"T-7"_s,       u"T-8"_s,
                                                       u"T-Dün"_s,    u"T-Ertelendi"_s, u"T-Kabul"_s,
                                                       u"T-Yarın"_s, u"T-İptal"_s}
                                        << u"250,00 EUR; 100,00 TL; 40,00 USD"_s;
        QTest::newRow("validity, today") << false << admin << int(T::BuGun) << QStringList{u"T-0"_s} << QString();
        QTest::newRow("validity, tomorrow") << false << admin << int(T::Yarin) << QStringList{u"T-Yarın"_s}
                                            << QString();
        // T-Ertelendi falls on day 3 but is missing, because its postponed status is not an open
        // one here.
        QTest::newRow("validity, week") << false << admin << int(T::BirHaftalik)
                                        << QStringList{u"T-0"_s, u"T-7"_s, u"T-Yarın"_s} << QString();
        QTest::newRow("validity, overdue") << false << admin << int(T::SuresiGecenler) << QStringList{u"T-Dün"_s}
                                           << QString();
        QTest::newRow("validity, all") << false << admin << int(T::Tumu)
                                       << QStringList{u"T-0"_s, u"T-401"_s, u"T-7"_s, u"T-8"_s, u"T-Dün"_s,
                                                      u"T-Yarın"_s}
                                       << u"250,00 EUR; 100,00 TL; 40,00 USD"_s;
        // Of the quotations due today, T-0 and T-İptal belong to the other representative, so this
        // user sees just T-Kabul.
        QTest::newRow("ordinary user, reminders, today") << true << u"ayse"_s << int(T::BuGun)
                                                         << QStringList{u"T-Kabul"_s} << QString();
        // Her TL quotations have no lines, yet the currency still appears as "0,00 TL": a currency
        // is listed when a row uses it, even if the total is zero.
        QTest::newRow("ordinary user, reminders, all")
            << true << u"ayse"_s << int(T::Tumu)
            << QStringList{u"T-401"_s, u"T-7"_s, u"T-Dün"_s, u"T-Ertelendi"_s, u"T-Kabul"_s, u"T-Yarın"_s}
            << u"250,00 EUR; 0,00 TL; 40,00 USD"_s;
        QTest::newRow("ordinary user, validity, week")
            << false << u"ayse"_s << int(T::BirHaftalik) << QStringList{u"T-7"_s, u"T-Yarın"_s} << QString();
        QTest::newRow("ordinary user, validity, all")
            << false << u"ayse"_s << int(T::Tumu) << QStringList{u"T-401"_s, u"T-7"_s, u"T-Dün"_s, u"T-Yarın"_s}
            << u"250,00 EUR; 0,00 TL; 40,00 USD"_s;
        // The representative filter does not apply to this user, who sees the same rows and sums
        // as the administrator does in "validity, all".
        QTest::newRow("user without flag, validity, all")
            << false << u"misafir"_s << int(T::Tumu)
            << QStringList{u"T-0"_s, u"T-401"_s, u"T-7"_s, u"T-8"_s, u"T-Dün"_s, u"T-Yarın"_s}
            << u"250,00 EUR; 100,00 TL; 40,00 USD"_s;
    }
    void tabs()
    {
        QFETCH(bool, reminders);
        QFETCH(QString, user);
        QFETCH(int, tab);
        QFETCH(QStringList, expected);
        QFETCH(QString, sum);
        Session s(user);
        // Held through the common base class so that one body tests both windows. Declared after
        // the Session, so the window is destroyed before the connection closes.
        std::unique_ptr<kv::QuotationFollowUp> w;
        if (reminders)
            w = std::make_unique<kv::TFrm_Hatirlatma>();
        else
            w = std::make_unique<kv::TFrm_Onayi_Gelen>();
        w->show();
        // Checked before setTab(), as the starting tab would otherwise be hidden by the test's own
        // choice.
        QCOMPARE(w->tab(), int(kv::QuotationFollowUp::BuGun));
        w->setTab(tab);
        kv::Dataset *list = reminders ? dm()->Tbl_Hatirlatma : dm()->Tbl_Onayi_Gelen;
        QCOMPARE(listed(list), sorted(expected));
        QCOMPARE(w->grid()->rowCount(), expected.size());
        // The footer under the status column is a count, so it must equal the number of rows.
        QCOMPARE(w->grid()->footerText(u"TEKLIF_SON_DURUM"_s), QString::number(expected.size()));
        if (!sum.isEmpty()) {
            QCOMPARE(w->grid()->footerText(u"GENEL_TOPLAM"_s), sum);
            // Each currency has its own line, and semicolons separate them: "100,00 TL; 40,00 USD"
            // has one semicolon and so two lines.
            QCOMPARE(w->grid()->footerLines(), int(sum.count(u';')) + 1);
        }
        QVERIFY(s.dialogs.records.isEmpty());
        w->close();
        // Closing the window must also close its dataset; the next opening then starts from a
        // fresh read.
        QVERIFY(!list->isActive());
    }

    // The warnings window's two quotation pages sum their amounts per currency, one line
    // each, as the lists do on their own.
    void warningsWindowSumsPerCurrency()
    {
        Session s;
        QStringList sums;
        QList<int> lines;
        // The first function blocks in exec(), and the second runs while the window is open. The
        // values are copied out because the window no longer exists when they are compared.
        kvtest::withWindow<kv::TFrm_Uyari>(
            [] {
                kv::TFrm_Uyari w;
                kv::ui::ModalOpener::exec(&w);
            },
            [&](kv::TFrm_Uyari *w) {
                for (int page = 0; page < 2; ++page) {
                    w->pages()->setCurrentIndex(page);
                    // The hosted list is looked up by its tab's caption, and the cast confirms
                    // that the page really holds a follow-up list.
                    auto *list = qobject_cast<kv::QuotationFollowUp *>(w->hosted(w->pages()->tabText(page)));
                    QVERIFY(list);
                    list->setTab(kv::QuotationFollowUp::Tumu);
                    sums << list->grid()->footerText(u"GENEL_TOPLAM"_s);
                    lines << list->grid()->footerLines();
                }
                // Ends exec(), which lets withWindow return.
                w->accept();
            });
        const QString all = u"250,00 EUR; 100,00 TL; 40,00 USD"_s;
        QCOMPARE(sums, QStringList({all, all}));
        QCOMPARE(lines, QList<int>({3, 3}));
    }

    // The reminder list is read when it is made, the validity list when it is shown;
    // both open on "Bu Gün", sorted by validity date.
    void readingMoments()
    {
        Session s;
        kv::TFrm_Hatirlatma reminders;
        kv::TFrm_Onayi_Gelen validity;
        // The reminder window has not been shown at this point, so its constructor alone must have
        // opened the list.
        QVERIFY(dm()->Tbl_Hatirlatma->isActive());
        QVERIFY(!dm()->Tbl_Onayi_Gelen->isActive());
        validity.show();
        QVERIFY(dm()->Tbl_Onayi_Gelen->isActive());
        QCOMPARE(validity.tabs()->tabText(validity.tab()), u"Bu Gün"_s);
        QCOMPARE(reminders.grid()->sortField(), u"GECERLILIK_TARIHI"_s);
    }

    // The commands: nothing on an empty list but the notice; the rights of the quotation
    // page; the editor on the row the grid shows, in the mode the quotation page uses;
    // the list read again once the editor is closed.
    void commands()
    {
        Session s;
        kv::TFrm_Hatirlatma w;
        w.show();
        int opened = 0;
        // Replaces running a dialog with counting it. The comma expression increments the counter
        // and then returns 0, the value of QDialog::Rejected.
        kv::ui::ModalOpener::setHook([&](QDialog *) { return ++opened, 0; });
        // No document number contains this text, so the grid is empty although the dataset still
        // has rows. The commands must go by the grid.
        w.grid()->setFilterText(u"EVRAK_NO"_s, u"yok"_s);
        // Applies the filter before the commands run, so they do not act on the unfiltered rows.
        w.grid()->applyFiltersNow();
        w.teklifDuzenle();
        w.teklifIncele();
        w.teklifKopyala();
        // The hook must be removed before withWindow below, which needs the editor to open for
        // real.
        kv::ui::ModalOpener::setHook({});
        QCOMPARE(opened, 0);
        QCOMPARE(s.dialogs.texts(), QStringList(3, u"Kayıt bulunumadı !"_s));
        QVERIFY(s.said(u"Bilgi"_s, u"Kayıt bulunumadı !"_s, kv::ui::Icon::Information));

        // The row shown, not the list's first: T-Kabul; edited in the quotation page's mode.
        w.grid()->setFilterText(u"EVRAK_NO"_s, u"Kabul"_s);
        w.grid()->applyFiltersNow();
        QString number;
        // Starts on a value other than the expected one, so the comparison fails if the editor
        // never reports its mode.
        kv::TFrm_Teklif::Mode mode = kv::TFrm_Teklif::New;
        kvtest::withWindow<kv::TFrm_Teklif>([&] { w.teklifDuzenle(); },
                                            [&](kv::TFrm_Teklif *e) {
                                                number = dm()->Tbl_Teklif->value(u"EVRAK_NO"_s).toString();
                                                mode = e->mode();
                                                // Meanwhile another user brings T-Yarın's reminder to today.
                                                s.fixture.companySql({u"UPDATE TEKLIF SET HATIRLATMA = '2030-06-12' "
                                                                      "WHERE ID = 414"_s});
                                                // Even a cancelled edit must lead to a fresh read of
                                                // the list, which the change made just above will
                                                // reveal.
                                                e->vazgec();
                                            });
        QCOMPARE(number, u"T-Kabul"_s);
        QCOMPARE(mode, kv::TFrm_Teklif::Edit);
        w.grid()->clearFilter();
        // T-Yarın was due tomorrow when the list was first read, so its presence proves the second
        // read.
        QCOMPARE(listed(dm()->Tbl_Hatirlatma), (QStringList{u"T-0"_s, u"T-Kabul"_s, u"T-Yarın"_s, u"T-İptal"_s}));

        // Enter or a double click on a row edits it; "Teklif İncele" views.
        QVERIFY(dm()->Tbl_Hatirlatma->locate(u"EVRAK_NO"_s, u"T-0"_s));
        // Emits the grid's signal directly, which tests the window's connection to it without
        // simulating keys or mouse.
        kvtest::withWindow<kv::TFrm_Teklif>([&] { Q_EMIT w.grid()->rowActivated(w.grid()->currentSourceRow()); },
                                            [&](kv::TFrm_Teklif *e) {
                                                mode = e->mode();
                                                number = dm()->Tbl_Teklif->value(u"EVRAK_NO"_s).toString();
                                                e->vazgec();
                                            });
        QCOMPARE(mode, kv::TFrm_Teklif::Edit);
        QCOMPARE(number, u"T-0"_s);
        kvtest::withWindow<kv::TFrm_Teklif>([&] { w.teklifIncele(); },
                                            [&](kv::TFrm_Teklif *e) {
                                                mode = e->mode();
                                                e->vazgec();
                                            });
        QCOMPARE(mode, kv::TFrm_Teklif::View);

        // "Teklifi Kopyala": a new quotation from the row shown, gone again with "Vazgeç".
        const int count = s.committed(u"SELECT COUNT(*) FROM TEKLIF"_s).toInt();
        QVariant copy;
        kvtest::withWindow<kv::TFrm_Teklif>([&] { w.teklifKopyala(); },
                                            [&](kv::TFrm_Teklif *e) {
                                                mode = e->mode();
                                                copy = dm()->Tbl_Teklif->value(u"ID"_s);
                                                e->vazgec();
                                            });
        QCOMPARE(mode, kv::TFrm_Teklif::New);
        // 418 is the highest ID among the quotations inserted here; a larger one shows that the
        // editor holds a new record and not the source.
        QVERIFY(copy.toInt() > 418);
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF"_s).toInt(), count);
    }

    // An ordinary user may edit only pending quotations: "Yetkiniz Yok !", no editor, and
    // the list is not read again.
    void ordinaryUserRefused()
    {
        Session s(u"ayse"_s);
        kv::TFrm_Onayi_Gelen w;
        w.show();
        w.setTab(kv::QuotationFollowUp::Tumu);
        QVERIFY(dm()->Tbl_Onayi_Gelen->locate(u"EVRAK_NO"_s, u"T-7"_s)); // sent, not pending
        // Gives T-0 to this user in the database while the open list does not know it. T-0 then
        // appears in the list only after a new read.
        s.fixture.companySql({u"UPDATE TEKLIF SET SATIS_TEMSILCISI = 'Ayşe Demir' WHERE ID = 410"_s});
        int opened = 0;
        kv::ui::ModalOpener::setHook([&](QDialog *) { return ++opened, 0; });
        w.teklifDuzenle();
        kv::ui::ModalOpener::setHook({});
        QCOMPARE(opened, 0);
        QVERIFY(s.said(u"Uyarı"_s, u"Yetkiniz Yok !"_s, kv::ui::Icon::Warning));
        // T-0 is still missing, so the refusal did not cause a read.
        QVERIFY(!listed(dm()->Tbl_Onayi_Gelen).contains(u"T-0"_s));
        // Her own pending quotation opens, and afterwards the list shows T-0, now hers.
        QVERIFY(dm()->Tbl_Onayi_Gelen->locate(u"EVRAK_NO"_s, u"T-Yarın"_s));
        // withWindow passes on the result of the command, which is Rejected here because the
        // editor is cancelled.
        QCOMPARE(kvtest::withWindow<kv::TFrm_Teklif>([&] { w.teklifDuzenle(); },
                                                     [](kv::TFrm_Teklif *e) { e->vazgec(); }),
                 int(QDialog::Rejected));
        QVERIFY(listed(dm()->Tbl_Onayi_Gelen).contains(u"T-0"_s));
    }
};

QTEST_MAIN(TestHatirlatma)
#include "test_hatirlatma.moc"
