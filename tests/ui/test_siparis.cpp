// The order editor, its deliveries, the transfer from quotations and the order page,
// on a real company database.

#include "GridDriver.h"
#include "QuotationSession.h"

#include "app/Ana_Form.h"
#include "app/Program.h"
#include "data/TriggerSwitch.h"
#include "documents/DeliveryPage.h"
#include "documents/Sevkiyat_Detay.h"
#include "documents/SiparisKomutlari.h"
#include "documents/Siparis_Formu.h"
#include "documents/Teklif_Sec.h"
#include "runtime/WindowOpeners.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using kvtest::own;

namespace {

// Order 501 (TL, rate 1, customer 1, "Bekliyor", Ayşe Demir's) with lines of 10, 2.5 and
// 4 units; order 502 ("Onaylandı", another representative's) without lines. Quotation
// 401 (EUR, rate 50) has a line of customer 1 whose own rate is 38 and a line of
// customer 2; quotation 402, an old revision of customer 1, has one line.
const QStringList kOrders = {
    u"INSERT INTO SIPARIS (ID, ISLEM_TIPI, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, KAPANDI, "
    "SATIS_TEMSILCISI) VALUES (501, 1, 'S-501', '2026-03-02', 1, 'TL', 1, '1', 'Ayşe Demir')"_s,
    u"INSERT INTO SIPARIS (ID, ISLEM_TIPI, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, KAPANDI, "
    "SATIS_TEMSILCISI) VALUES (502, 1, 'S-502', '2026-03-03', 2, 'TL', 1, '2', 'Sistem Yöneticisi')"_s,
    u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, TARIH, STOK_KART_ID, MIKTAR, SIPARIS_KUR, SIPARIS_PARA_BIRIMI) "
    "VALUES (511, 501, '2026-03-02', 201, 10, 1, 'TL')"_s,
    u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, TARIH, STOK_KART_ID, MIKTAR, SIPARIS_KUR, SIPARIS_PARA_BIRIMI) "
    "VALUES (512, 501, '2026-03-02', 201, 2.5, 1, 'TL')"_s,
    u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, TARIH, STOK_KART_ID, MIKTAR, SIPARIS_KUR, SIPARIS_PARA_BIRIMI) "
    "VALUES (513, 501, '2026-03-02', 201, 4, 1, 'TL')"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR, TEKLIF_KUR, "
    "TEKLIF_PARA_BIRIMI, ISK_1, NOTLAR) VALUES (411, 401, '2026-03-02', 1, 201, 10, 50, 'EUR', 5, 'Kırmızı')"_s,
    u"UPDATE TEKLIF_SATIR SET KUR = 38 WHERE ID = 411"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR, TEKLIF_KUR, "
    "TEKLIF_PARA_BIRIMI) VALUES (412, 401, '2026-03-02', 2, 201, 3, 50, 'EUR')"_s,
    u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, REVIZYON_ID, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, "
    "UYGULANAN_KUR, TEKLIF_SON_DURUM) VALUES (402, 1, 1, 402, 'T-402', '2026-02-01', 1, 'EUR', 50, 'BEKLEMEDE')"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR, TEKLIF_KUR, "
    "TEKLIF_PARA_BIRIMI) VALUES (421, 402, '2026-02-01', 1, 201, 7, 50, 'EUR')"_s,
};

// What "&Vazgeç" asks when deliveries were changed.
const QString kDropDeliveries = u"Teslimatlarda kaydedilmemiş değişiklikler var. Vazgeçerseniz bu değişiklikler "
                                "geri alınır. Vazgeçmek istiyor musunuz?"_s;

// Documents of one line each (no product, no VAT), so that a document's amount is its
// line's: the main lists' footers are summed from these.
struct OneLineDocument
{
    // Picks the table pair: SIPARIS and its lines when true, TEKLIF and its lines when false. It
    // also picks the document number's prefix, S or T.
    bool order;
    int id;
    // Goes into KAPANDI for an order ("5") and into TEKLIF_SON_DURUM for a quotation
    // ("GÖNDERİLDİ"); it is quoted in the SQL either way.
    QString status;
    QString currency;
    // Written to the document's UYGULANAN_KUR and to its line's own rate column alike, so the two
    // agree.
    double rate;
    // The unit price of a line with quantity 1 and VAT 0, in the document's currency.
    double amount;
};

// Gives two statements per document, the header before the line that refers to it, so the caller
// must run them in list order. Nine documents make eighteen statements.
QStringList oneLineDocuments(const QList<OneLineDocument> &docs)
{
    QStringList sql;
    for (const OneLineDocument &d : docs) {
        const QString table = d.order ? u"SIPARIS"_s : u"TEKLIF"_s;
        // A quotation's current version: REVIZYON 0.
        const QString status = d.order ? u"KAPANDI"_s : u"REVIZYON, TEKLIF_SON_DURUM"_s;
        // Each arg() call fills the lowest numbers still open, so the calls must stay in this
        // order: table and status columns, id (used twice), prefix and currency, rate, then the
        // status values. Order 531 ends in "'TL', 1, '5'", quotation 431 in "'TL', 1, 0,
        // 'GÖNDERİLDİ'", the extra 0 being its REVIZYON.
        sql << u"INSERT INTO %1 (ID, ISLEM_TIPI, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, %2) "
               "VALUES (%3, 1, '%4-%3', '2026-03-10', 2, '%5', %6, %7'%8')"_s.arg(table, status)
                   .arg(d.id)
                   .arg(d.order ? u"S"_s : u"T"_s, d.currency)
                   .arg(d.rate)
                   .arg(d.order ? QString() : u"0, "_s, d.status);
        // The table name alone builds the line table, its foreign key, its generator and its rate
        // and currency columns. The line's id comes from the generator, so it cannot meet a fixed
        // id given here. The plain %3 and %4 write numbers with a decimal point whatever the
        // locale, as SQL needs.
        sql << u"INSERT INTO %1_SATIR (ID, %1_ID, TARIH, STOK_ADI, MIKTAR, BIRIM_FIYAT, KDV_ORANI, %1_KUR, "
               "%1_PARA_BIRIMI) VALUES (GEN_ID(GEN_%1_SATIR_ID, 1), %2, '2026-03-10', 'Hizmet', 1, %3, 0, %4, '%5')"_s
                   .arg(table)
                   .arg(d.id)
                   .arg(d.amount)
                   .arg(d.rate)
                   .arg(d.currency);
    }
    return sql;
}

// Buttons are found by object name, which must match to the letter, "&" and line breaks included.
// A missing one gives null and a warning with the name, so that a failed check or a crash after it
// can be traced.
QPushButton *button(QWidget *w, const QString &name)
{
    auto *b = w->findChild<QPushButton *>(name);
    if (!b)
        qWarning() << "no button" << name;
    return b;
}

// Answers the delivery window: fills the new-delivery page and presses "Tamam".
int fillDelivery(QDialog *d)
{
    // The handler receives whatever dialog comes up, so the type is checked first; for another
    // kind it returns 0, the value of QDialog::Rejected.
    auto *w = qobject_cast<kv::TFrm_Sevkiyat_Detay *>(d);
    if (!w)
        return 0;
    w->show();
    // Only the new-delivery page has its fields filled; on another page the window is confirmed as
    // it stands. deliveriesFollowTheLines() compares the saved rows with these four values, so
    // they change together.
    if (w->page() == kv::TFrm_Sevkiyat_Detay::NewDelivery) {
        kvtest::typeInto(w->input(u"Sevk Tarihi :"_s), u"05.03.2026"_s);
        kvtest::typeInto(w->input(u"Evrak No :"_s), u"İRS-7"_s);
        kvtest::typeInto(w->input(u"Plaka :"_s), u"34 ABC 12"_s);
        kvtest::typeInto(w->input(u"Şoför Adı :"_s), u"Ömer Çelik"_s);
    }
    // The window's own result is passed on instead of a fixed "accepted", so a window that refuses
    // the input is not reported as confirmed.
    w->tamam();
    return w->result();
}

} // namespace

// Each test makes its own Session, so it starts from the rows of kOrders and may change or delete
// them freely. Checks inside an editor script read through own(), which also sees work not saved
// yet; committed() is used for what must have reached the database, or must not have.
class TestSiparis : public QObject
{
    Q_OBJECT

    struct Session : kvtest::QuotationSession
    {
        // The default user sees both orders; the tests of rights pass "ayse", who is limited to
        // her own order 501.
        explicit Session(const QString &user = u"yonetici"_s) : QuotationSession(user, kOrders) {}
    };

    // Opens order 501 and runs the script on its editor, returning what withEditor() returns,
    // which vazgecAsksBeforeDroppingDeliveries() compares with a dialog result. A failed QCOMPARE
    // or QVERIFY in a script leaves only that script: the failure is recorded, but the code after
    // inOrder() still runs.
    template <typename Script> static int inOrder(bool view, Script script)
    {
        return kvtest::withEditor<kv::TFrm_Siparis>([view] { kv::siparis::siparisAc(nullptr, 501, view); }, script);
    }

private Q_SLOTS:
    // The data modules are global pointers that the sessions and windows of the tests work
    // through, so they are made once, before the first test, and belong to the test object.
    // Without the openers registered, the tests that start a command by name through
    // WindowOpeners::get() would have nothing to call.
    void initTestCase()
    {
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
        kv::registerWindowOpeners();
    }

    void editorIsTheOrderForm()
    {
        Session s;
        QVERIFY(inOrder(false, [](kv::TFrm_Siparis *e) {
                    QCOMPARE(e->windowTitle(), u"Sipariş Formu"_s);
                    QStringList tabs;
                    for (int i = 0; i < e->tabs()->count(); ++i)
                        tabs << e->tabs()->tabText(i);
                    // The tabs are compared as a whole list, so a new, missing or moved tab fails
                    // here. The columns below only have to be present, in whatever order.
                    QCOMPARE(tabs, (QStringList{u"Sipariş İçeriği"_s, u"Sipariş Detay"_s, u"Ödeme Planı"_s,
                                                u"Sipariş Yazılar"_s, u"Gelişmeler"_s, u"Dosyalar"_s,
                                                u"Sipariş Teslimat"_s, u"Geçmiş"_s}));
                    const QStringList columns = e->salesGrid()->visibleColumnsInOrder();
                    for (const QString &f : {u"STATU"_s, u"TESLIM_TARIHI"_s, u"TESLIM_MIKTARI"_s, u"BEKLEYEN_MIKTAR"_s})
                        QVERIFY2(columns.contains(f), qPrintable(f));
                    // The profit column must stay out of the order's grid, and the revisions
                    // button below out of its form: this checks what the order editor must not
                    // show as well as what it must.
                    QVERIFY(!columns.contains(u"KAR_ORANI"_s));
                    for (const QString &b : {u"Boş Satırı Ekle"_s, u"Sipariş Satırı Sil"_s, u"Tekliften Ekle"_s,
                                             u"Sipariş &Yazdır"_s})
                        QVERIFY2(button(e, b), qPrintable(b));
                    QVERIFY(!e->findChild<QPushButton *>(u"Teklife Ait Revizyonlar"_s));
                    QCOMPARE(e->salesGrid()->rowCount(), 3);
                }) >= 0);
    }

    // One line delivered in full, then every open line with the same details; a
    // delivered line cannot be deleted; "&Vazgeç" takes every delivery back.
    void deliveriesFollowTheLines()
    {
        Session s;
        // Has to be set before the first delivery is made, since the delivery window is answered
        // by this function and not by the queued answers of s.dialogs.
        kvtest::s_other = fillDelivery;
        inOrder(false, [&](kv::TFrm_Siparis *e) {
            kv::DeliveryPage *p = e->deliveryPage();
            e->tabs()->setCurrentWidget(p);
            kv::Dataset *open = p->openLines();
            // Nothing is delivered at the start, so all three lines are open.
            QCOMPARE(open->rowCount(), 3);
            // Every open line at once: three deliveries with the same details.
            p->tumunuTeslimEt();
            const QList<QVariantList> rows = kvtest::ownRows(
                u"SELECT SIPARIS_SATIR_ID, MIKTAR, TARIH, EVRAK_NO, PLAKA, SOFOR_ADI FROM SIPARIS_TESLIMAT "
                "WHERE SIPARIS_ID = 501 ORDER BY SIPARIS_SATIR_ID"_s);
            QCOMPARE(rows.size(), 3);
            QCOMPARE(rows[0][1].toDouble(), 10.0);
            QCOMPARE(rows[1][1].toDouble(), 2.5);
            QCOMPARE(rows[2][1].toDouble(), 4.0);
            for (const QVariantList &r : rows)
                QCOMPARE((QVariantList{r[2], r[3], r[4], r[5]}),
                         (QVariantList{QDate(2026, 3, 5), u"İRS-7"_s, u"34 ABC 12"_s, u"Ömer Çelik"_s}));
            // With nothing left to deliver, the state must have moved up from the lines to the
            // order itself: its STATU becomes 2. This is another column than KAPANDI, the status
            // the user sets.
            QCOMPARE(open->rowCount(), 0);
            QCOMPARE(own(u"SELECT STATU FROM SIPARIS WHERE ID = 501"_s).toString(), u"2"_s);

            // The 10 units' delivery cancelled, then delivered alone: one delivery of 10,
            // and the line leaves the open lines.
            kv::Dataset *d = kv::Frm_DataModule->Tbl_Siparis_Teslimat;
            QVERIFY(d->locate(u"SIPARIS_SATIR_ID"_s, 511));
            s.dialogs.answers = {true};
            p->seciliIptal();
            // Cancelling gives the whole quantity back to the line: 10 units wait again and 511 is
            // the only open line, while 512 and 513 stay delivered.
            QCOMPARE(own(u"SELECT BEKLEYEN_MIKTAR FROM SIPARIS_SATIR WHERE ID = 511"_s).toDouble(), 10.0);
            QCOMPARE(open->rowCount(), 1);
            // seciliTeslimEt() takes the current row of the open lines, not of the deliveries.
            QVERIFY(open->locate(u"ID"_s, 511));
            p->seciliTeslimEt();
            // Count and sum in one text show both a second delivery left behind and a wrong
            // quantity. The sum may be written with decimals, so only the first four characters,
            // "1/10", are compared.
            QCOMPARE(own(u"SELECT COUNT(*) || '/' || SUM(MIKTAR) FROM SIPARIS_TESLIMAT WHERE SIPARIS_SATIR_ID = 511"_s)
                         .toString()
                         .left(4),
                     u"1/10"_s);
            QCOMPARE(own(u"SELECT STATU FROM SIPARIS_SATIR WHERE ID = 511"_s).toString(), u"2"_s);
            QCOMPARE(open->rowCount(), 0);

            // A delivered line stays.
            kv::Dataset *lines = kv::Frm_DataModule->Tbl_Siparis_Satir;
            QVERIFY(lines->locate(u"ID"_s, 512));
            // A "yes" is ready, so it is the refusal and not a declined question that keeps the
            // line.
            s.dialogs.answers = {true};
            e->satirSil();
            QVERIFY(s.said(u"Bilgi"_s, u"İşlem gören kayıt silinemez !"_s, kv::ui::Icon::Information));
            QCOMPARE(own(u"SELECT COUNT(*) FROM SIPARIS_SATIR WHERE SIPARIS_ID = 501"_s).toInt(), 3);

            s.dialogs.answers = {true};
            e->vazgec();
            QVERIFY(s.said(u"Dikkat"_s, kDropDeliveries, kv::ui::Icon::Warning));
        });
        // Checked from both sides: nothing was saved, and the program's own connection no longer
        // sees the deliveries either.
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM SIPARIS_TESLIMAT"_s).toInt(), 0);
        QCOMPARE(own(u"SELECT COUNT(*) FROM SIPARIS_TESLIMAT"_s).toInt(), 0);
        // Undoing must also reset what the deliveries changed on the lines, so all three are back
        // at STATU 1. LIST gives a blob in Firebird, hence the cast to text.
        QCOMPARE(own(u"SELECT CAST(LIST(STATU) AS VARCHAR(100)) FROM SIPARIS_SATIR WHERE SIPARIS_ID = 501"_s).toString(), u"1,1,1"_s);
    }

    void viewModeKeepsTheDeliveryDetail()
    {
        Session s;
        inOrder(true, [&](kv::TFrm_Siparis *e) {
            QCOMPARE(e->mode(), kv::TFrm_Siparis::View);
            // The four delivery commands, the transfer and saving change data and are disabled in
            // view mode. The detail button checked afterwards only shows a delivery, so it stays
            // usable.
            for (const QString &b : {u"Seçili Ürünü\r\nTeslim Et"_s, u"Tüm Ürünleri\r\nTeslim Et"_s,
                                     u"Seçili Ürünü\r\nİptal Et"_s, u"Tüm Ürünleri\r\nİptal Et"_s,
                                     u"Tekliften Ekle"_s, u"&Kaydet"_s})
                QVERIFY2(!button(e, b)->isEnabled(), qPrintable(b));
            QVERIFY(button(e, u"Seçili\r\nTeslimat\r\nDetay"_s)->isEnabled());
        });
    }

    // An ordinary user changes the status in the editor, not from the list.
    void statusRightsOfAnOrdinaryUser()
    {
        Session s(u"ayse"_s);
        inOrder(false, [](kv::TFrm_Siparis *e) { QVERIFY(e->field(u"KAPANDI"_s)->isEnabled()); });
        kv::Dataset *list = kv::Frm_DataModule->Tbl_Siparis_Liste;
        list->close();
        // No order page is open here, so the test fills the list itself. ORDER BY ID puts order
        // 501 first, the order whose status is checked below.
        list->setSelectSql(u"SELECT SIPARIS.*, CAST(NULL AS VARCHAR(10)) AS UNVANI FROM SIPARIS ORDER BY ID"_s);
        list->open();
        // Earlier messages are dropped, so the refusal found below can only come from the command.
        s.dialogs.records.clear();
        kv::WindowOpeners::get(u"Sipariş Durumunu Değiştir/Tamamlandı"_s)(nullptr);
        QVERIFY(s.said(u"Uyarı"_s, u"Yetkiniz Yok !"_s, kv::ui::Icon::Warning));
        // The message alone is not enough: the saved status must still be the "1" the order
        // started with.
        QCOMPARE(s.committed(u"SELECT KAPANDI FROM SIPARIS WHERE ID = 501"_s).toString(), u"1"_s);
    }

    // The line keeps its own currency, rate and prices and is computed with the order's
    // rate; the same row twice gives two lines; other customers' lines and old
    // revisions are not offered.
    void pageList_data()
    {
        // An empty node means that the tree is left alone, which tests the filter the page opens
        // with. The listed document numbers are compared in the order shown.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("waiting, when shown") << u"yonetici"_s << QString() << QStringList{u"S-501"_s};
        QTest::newRow("all") << u"yonetici"_s << u"Siparişlerin Tümü"_s << QStringList{u"S-501"_s, u"S-502"_s};
        QTest::newRow("sales group") << u"yonetici"_s << u"Satış"_s << QStringList{};
        QTest::newRow("purchase group") << u"yonetici"_s << u"Satınalma"_s << QStringList{};
        QTest::newRow("approved") << u"yonetici"_s << u"Onaylandı"_s << QStringList{u"S-502"_s};
        // Same node as the "all" case, but S-502 belongs to another representative and drops out
        // for this user.
        QTest::newRow("all, own only") << u"ayse"_s << u"Siparişlerin Tümü"_s << QStringList{u"S-501"_s};
    }
    // The order page's status tree: each node its status, the groups nothing, an ordinary
    // user his own orders.
    void pageList()
    {
        QFETCH(QString, user);
        QFETCH(QString, node);
        QFETCH(QStringList, listed);
        // Declared before the window, so that the window is destroyed first, while the session it
        // reads from still exists.
        Session s(user);
        kv::TFrm_Ana_Form w;
        w.show();
        w.showPage(kv::TFrm_Ana_Form::PageSiparis);
        if (!node.isEmpty()) {
            auto *tree = w.findChild<QTreeWidget *>(u"Sipariş Durumları"_s);
            // The search is recursive because a status may sit below a group. Exactly one hit is
            // required, or the case could select another node than the one it names.
            const QList<QTreeWidgetItem *> items = tree->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(items.size(), 1);
            tree->setCurrentItem(items[0]);
        }
        kv::Dataset *list = kv::Frm_DataModule->Tbl_Siparis_Liste;
        QStringList shown;
        for (int r = 0; r < list->rowCount(); ++r)
            shown << list->valueAt(r, list->fieldIndex(u"EVRAK_NO"_s)).toString();
        QCOMPARE(shown, listed);
    }

    // "&Vazgeç" after deliveries were made, cancelled or changed asks first: "No" keeps the
    // editor and every delivery, "Yes" undoes them. Without such a change it closes at once.
    void vazgecAsksBeforeDroppingDeliveries_data()
    {
        // Names the change made before "&Vazgeç"; empty is the control case, where no question may
        // come.
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing changed") << QString();
        QTest::newRow("a line delivered") << u"deliver"_s;
        QTest::newRow("a saved delivery cancelled") << u"cancel"_s;
        QTest::newRow("a delivered quantity typed") << u"quantity"_s;
    }
    void vazgecAsksBeforeDroppingDeliveries()
    {
        QFETCH(QString, change);
        Session s;
        s.sql(u"INSERT INTO SIPARIS_TESLIMAT (ID, SIPARIS_ID, SIPARIS_SATIR_ID, STOK_ADI, MIKTAR, TARIH) "
              "VALUES (GEN_ID(GEN_SIPARIS_TESLIMAT_ID, 1), 501, 512, 'Kablo', 1, '2026-03-04')"_s);
        // Count and sum together show each kind of change: from 1 delivery of 1 unit, "deliver"
        // leads to 2 with 11 units, "cancel" to 0 with 0, and "quantity" to 1 with 2, which the
        // count alone would miss. COALESCE is needed because the sum over no rows is null and
        // would turn the whole text into null.
        const QString deliveries = u"SELECT COUNT(*) || ' / ' || COALESCE(SUM(MIKTAR), 0) FROM SIPARIS_TESLIMAT"_s;
        kvtest::s_other = fillDelivery;
        QString before, changed, whileStaying;
        bool stayed = false;
        const int result = inOrder(false, [&](kv::TFrm_Siparis *e) {
            kv::DeliveryPage *p = e->deliveryPage();
            e->tabs()->setCurrentWidget(p);
            before = own(deliveries).toString();
            kv::Dataset *d = kv::Frm_DataModule->Tbl_Siparis_Teslimat;
            if (change == u"deliver"_s) {
                QVERIFY(p->openLines()->locate(u"ID"_s, 511));
                p->seciliTeslimEt();
            } else if (change == u"cancel"_s) {
                QVERIFY(d->locate(u"SIPARIS_SATIR_ID"_s, 512));
                s.dialogs.answers = {true};
                p->seciliIptal();
            } else if (change == u"quantity"_s) {
                QVERIFY(d->locate(u"SIPARIS_SATIR_ID"_s, 512));
                // Changes the quantity through the dataset instead of SQL, so that the program
                // itself can notice the change and ask about it.
                d->edit();
                d->setValue(u"MIKTAR"_s, 2.0);
                d->post();
            }
            changed = own(deliveries).toString();
            // Cancelling a delivery has asked its own question by now; it is removed so that the
            // count of questions below covers "&Vazgeç" alone.
            s.dialogs.records.clear();
            s.dialogs.answers = {false};
            e->vazgec();
            // Visibility tells whether "No" kept the editor. In the control case the first call
            // has already closed it, so the second call, with "Yes", is skipped.
            stayed = e->isVisible();
            whileStaying = own(deliveries).toString();
            if (stayed) {
                s.dialogs.answers = {true};
                e->vazgec();
            }
        });
        QCOMPARE(result, int(QDialog::Rejected));
        const bool asks = !change.isEmpty();
        // Guards the test itself: a case named as a change must really have altered the
        // deliveries, and the control case must not have.
        QCOMPARE(changed != before, asks);
        QCOMPARE(stayed, asks);
        QCOMPARE(whileStaying, changed);
        // One question for "No" and one for "Yes", both with the same text; none at all in the
        // control case.
        QCOMPARE(s.dialogs.texts(), asks ? QStringList(2, kDropDeliveries) : QStringList());
        if (asks)
            QVERIFY(s.said(u"Dikkat"_s, kDropDeliveries, kv::ui::Icon::Warning));
        // Back to the single saved delivery, both for the program's own connection and in the
        // saved data.
        QCOMPARE(own(deliveries).toString(), before);
        QCOMPARE(s.committed(deliveries).toString(), before);
    }

    // The main lists' amount footers: one sum per currency, one line each, never a sum of
    // amounts in different currencies; the count is shared.
    void mainListFootersSumPerCurrency_data()
    {
        // The node picks a status in the page's tree, and currencyFilter is typed into the grid's
        // filter row unless empty. The sum is the footer's exact text, with its currencies in
        // alphabetical order and numbers in Turkish format.
        QTest::addColumn<bool>("orders");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("currencyFilter");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<int>("count");
        QTest::newRow("orders in three currencies") << true << u"Sevkiyatta"_s << QString()
                                                    << u"40,00 EUR; 1.250,50 TL; 300,00 USD"_s << 3;
        // Two orders of one currency become one sum: 60 + 15.25 = 75.25.
        QTest::newRow("orders in one currency") << true << u"Tamamlandı"_s << QString() << u"75,25 EUR"_s << 2;
        // The filter row leaves one of the three orders, and both the sum and the count must
        // follow it.
        QTest::newRow("orders, filter row") << true << u"Sevkiyatta"_s << u"USD"_s << u"300,00 USD"_s << 1;
        QTest::newRow("quotations in two currencies") << false << u"Gönderilen"_s << QString()
                                                      << u"980,00 TL; 12,50 USD"_s << 2;
        QTest::newRow("quotations in one currency") << false << u"Onaylanan"_s << QString() << u"10,00 EUR"_s << 2;
    }
    void mainListFootersSumPerCurrency()
    {
        QFETCH(bool, orders);
        QFETCH(QString, node);
        QFETCH(QString, currencyFilter);
        QFETCH(QString, sum);
        QFETCH(int, count);
        Session s;
        // Orders 531 to 533 have the status listed under "Sevkiyatta", 534 and 535 the one under
        // "Tamamlandı"; no order of kOrders has either, so these alone make up the sums. They are
        // inserted before the window opens and reads its lists.
        for (const QString &sql : oneLineDocuments({
                 {true, 531, u"5"_s, u"TL"_s, 1, 1250.5},
                 {true, 532, u"5"_s, u"USD"_s, 40, 300},
                 {true, 533, u"5"_s, u"EUR"_s, 50, 40},
                 {true, 534, u"6"_s, u"EUR"_s, 50, 60},
                 {true, 535, u"6"_s, u"EUR"_s, 50, 15.25},
                 {false, 431, u"GÖNDERİLDİ"_s, u"TL"_s, 1, 980},
                 {false, 432, u"GÖNDERİLDİ"_s, u"USD"_s, 40, 12.5},
                 {false, 433, u"ONAYLANDI"_s, u"EUR"_s, 50, 7},
                 {false, 434, u"ONAYLANDI"_s, u"EUR"_s, 50, 3},
             }))
            s.sql(sql);
        kv::TFrm_Ana_Form w;
        w.resize(1400, 600);
        w.show();
        const auto page = orders ? kv::TFrm_Ana_Form::PageSiparis : kv::TFrm_Ana_Form::PageTeklif;
        w.showPage(page);
        auto *tree = w.findChild<QTreeWidget *>(orders ? u"Sipariş Durumları"_s : u"Teklif Durumları"_s);
        const QList<QTreeWidgetItem *> items = tree->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(items.size(), 1);
        tree->setCurrentItem(items[0]);
        kv::ui::DataGrid *grid = w.grid(page);
        if (!currencyFilter.isEmpty())
            grid->setFilterText(u"PARA_BIRIMI"_s, currencyFilter);
        QCOMPARE(grid->rowCount(), count);
        // The count stands under the status column, which has a different name in each list.
        QCOMPARE(grid->footerText(orders ? u"KAPANDI"_s : u"TEKLIF_SON_DURUM"_s), QString::number(count));
        QCOMPARE(grid->footerText(u"GENEL_TOPLAM"_s), sum);
        // One footer line per currency: the text for three currencies has two semicolons, so three
        // lines are expected.
        QCOMPARE(grid->footerLines(), int(sum.count(u';')) + 1);
        // With KV_LISTE_SCREENSHOT set ("%1": the case), the window is written there as a picture.
        if (const QString shot = qEnvironmentVariable("KV_LISTE_SCREENSHOT"); !shot.isEmpty()) {
            QCoreApplication::processEvents(); // the footer's new height laid out
            // The case's name goes into the file name with underscores for spaces, so each case
            // gets its own picture.
            w.grab().save(shot.arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
        }
    }

    // A copy keeps the lines' delivered quantities and states but takes no delivery along.
    void copyKeepsDeliveredQuantities()
    {
        Session s;
        s.sql(u"INSERT INTO SIPARIS_TESLIMAT (ID, SIPARIS_ID, SIPARIS_SATIR_ID, MIKTAR, TARIH) "
              "VALUES (GEN_ID(GEN_SIPARIS_TESLIMAT_ID, 1), 501, 511, 10, '2026-03-04')"_s);
        // "Sevkiyatta", not the "Bekliyor" a new order starts with: the copy keeps the source's.
        s.sql(u"UPDATE SIPARIS SET KAPANDI = '5' WHERE ID = 501"_s);
        kv::TFrm_Ana_Form w;
        w.show();
        w.showPage(kv::TFrm_Ana_Form::PageSiparis);
        auto *tree = w.findChild<QTreeWidget *>(u"Sipariş Durumları"_s);
        // The page opens with the waiting orders only, and this order has just been moved to
        // another status, so without this step locate() would not find it.
        tree->setCurrentItem(tree->topLevelItem(0)); // every order
        QVERIFY(kv::Frm_DataModule->Tbl_Siparis_Liste->locate(u"EVRAK_NO"_s, u"S-501"_s));
        QVariant copy;
        kvtest::withEditor<kv::TFrm_Siparis>([] { kv::WindowOpeners::get(u"Sipariş Kopyala"_s)(nullptr); },
                                             [&](kv::TFrm_Siparis *e) {
                                                 QCOMPARE(e->mode(), kv::TFrm_Siparis::New);
                                                 // The copy has its own id before it is saved. It is
                                                 // kept here to find the copy again once the editor
                                                 // is closed.
                                                 copy = kv::Frm_DataModule->Tbl_Siparis->value(u"ID"_s);
                                                 e->kaydet();
                                             });
        // Were the id still 501, the comparison below would hold the order against itself and
        // prove nothing.
        QVERIFY(copy.isValid() && copy.toInt() != 501);
        // Sorted by SIRA, so that a source line and its copy stand at the same place in both
        // results.
        const auto lines = [&](const QVariant &id) {
            return kvtest::ownRows(u"SELECT MIKTAR, TESLIM_MIKTARI, BEKLEYEN_MIKTAR, STATU FROM SIPARIS_SATIR "
                                   "WHERE SIPARIS_ID = %1 ORDER BY SIRA"_s.arg(id.toInt()));
        };
        // Delivered and waiting quantities must match although the copy has no delivery rows that
        // could explain them.
        QCOMPARE(lines(copy), lines(501));
        QCOMPARE(lines(copy).value(0).value(3).toString(), u"2"_s);
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM SIPARIS_TESLIMAT WHERE SIPARIS_ID = %1"_s.arg(copy.toInt())).toInt(), 0);
        QCOMPARE(s.committed(u"SELECT KAPANDI FROM SIPARIS WHERE ID = %1"_s.arg(copy.toInt())).toString(), u"5"_s);
    }

    void transferFromQuotations()
    {
        Session s;
        // The order starts empty, so the lines found later come from the two transfers alone.
        s.sql(u"DELETE FROM SIPARIS_SATIR WHERE SIPARIS_ID = 501"_s);
        // The columns stand in the same order as the first eight of the order lines read later, so
        // both can be compared by index.
        const QVariantList quoted = kvtest::ownRows(
            u"SELECT PARA_BIRIMI, KUR, STOK_FIYAT, BIRIM_FIYAT, ISK_1, CAST(NOTLAR AS VARCHAR(100)), TEKLIF_STOK_FIYAT, TUTAR "
            "FROM TEKLIF_SATIR WHERE ID = 411"_s)
                                        .value(0);
        // The line's own rate must differ from its quotation's 50, or the test could not tell
        // which of the two was carried over.
        QCOMPARE(quoted.value(1).toDouble(), 38.0);
        {
            // Another customer on a line than on its quotation: the database would not make it.
            kv::TriggersOff off(*kv::Frm_DataModule->Tbl_Tmp1, {u"T_TEKLIF_SATIR_BU"_s});
            s.sql(u"UPDATE TEKLIF_SATIR SET CARI_KART_ID = 2 WHERE ID = 412"_s);
            // Restored by hand, so the computations are on again before the transfer is tested.
            off.restore();
        }
        QCOMPARE(s.committed(u"SELECT CARI_KART_ID FROM TEKLIF_SATIR WHERE ID = 412"_s).toInt(), 2);
        QStringList offered;
        // While "Tümünü Aktar" has the order-line computations off here, another user's
        // order line on order 502 is still computed.
        QVariant offHere, otherTotal;
        // Called in the middle of a transfer. Acting on step 1 only makes the other user insert a
        // single line.
        s.dialogs.onProgress = [&](qint64 step) {
            if (step != 1)
                return;
            // USER_SESSION variables belong to one connection in Firebird, so this switch must not
            // reach the other user.
            offHere = own(u"SELECT RDB$GET_CONTEXT('USER_SESSION', 'KV_OFF_T_SIPARIS_SATIR_BU') FROM RDB$DATABASE"_s);
            // TUTAR is not given in the insert, so the returned 4 × 2.5 = 10 shows that the
            // computations ran for that user.
            otherTotal = kvtest::otherUser(s.fixture.companyPath(), u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, MIKTAR, BIRIM_FIYAT, SIPARIS_KUR) "
                             "VALUES (GEN_ID(GEN_SIPARIS_SATIR_ID, 1), 502, 4, 2.5, 1) RETURNING TUTAR"_s);
        };
        // The highest history id so far, 0 for an empty table; only rows after it are compared.
        const QString historyMark = own(u"SELECT COALESCE(MAX(ID), 0) FROM DEGISIKLIK_GECMISI"_s).toString();
        inOrder(false, [&](kv::TFrm_Siparis *e) {
            kvtest::s_other = [&](QDialog *d) -> int {
                auto *w = qobject_cast<kv::TFrm_Teklif_Sec *>(d);
                if (!w)
                    return 0;
                // Read before the transfers, so the list holds what the window offers when it
                // opens.
                kv::Dataset *rows = kv::Frm_DataModule->Tbl_Teklif_Sec;
                for (int r = 0; r < rows->rowCount(); ++r)
                    offered << rows->valueAt(r, rows->fieldIndex(u"ID"_s)).toString();
                // The one offered line is sent twice, first as the selected row and then with all
                // rows, and must give two order lines.
                w->seciliAktar();
                w->tumunuAktar();
                return 0;
            };
            e->tekliftenEkle();
            // Each transfer is one line of the order's history; the other user's line, posted
            // meanwhile, is recorded as usual.
            const QString oneLine = u"Teklif T-401'den 1 satır aktarıldı"_s;
            // The order of the rows matters too: the other user's line was posted during the
            // second transfer, so it stands between the two summaries.
            QCOMPARE(kvtest::ownRows(u"SELECT ISLEM, TABLO, BELGE_ID, YENI_DEGER FROM DEGISIKLIK_GECMISI WHERE ID > %1 "
                                     "ORDER BY ID"_s.arg(historyMark)),
                     (QList<QVariantList>{{u"özet"_s, u"SIPARIS"_s, 501, oneLine},
                                          {u"ekleme"_s, u"SIPARIS_SATIR"_s, 502, u"4 × 2,5"_s},
                                          {u"özet"_s, u"SIPARIS"_s, 501, oneLine}}));
            const QList<QVariantList> lines = kvtest::ownRows(
                u"SELECT PARA_BIRIMI, KUR, STOK_FIYAT, BIRIM_FIYAT, ISK_1, CAST(NOTLAR AS VARCHAR(100)), SIPARIS_STOK_FIYAT, TUTAR, "
                "SIPARIS_KUR, SIPARIS_PARA_BIRIMI, CARI_KART_ID FROM SIPARIS_SATIR WHERE SIPARIS_ID = 501 ORDER BY SIRA"_s);
            QCOMPARE(lines.size(), 2);
            // Both transfers must give the same result. Currency, own rate, stock price, discount
            // and note are taken over unchanged; columns 3, 6 and 7 are converted by 50 / 1 and
            // compared in whole hundredths, which leaves out floating-point noise.
            for (const QVariantList &l : lines) {
                QCOMPARE(l.mid(0, 3), quoted.mid(0, 3));
                QCOMPARE(l.mid(4, 2), quoted.mid(4, 2));
                // The prices in the document's currency and the amount: from the quotation's
                // EUR at 50 to the order's TL at 1.
                for (int i : {3, 6, 7})
                    QCOMPARE(qRound64(l[i].toDouble() * 100), qRound64(quoted[i].toDouble() * 50 * 100));
                // These belong to the order and not to the quotation: its rate 1, its currency and
                // its customer.
                QCOMPARE((QVariantList{l[8].toDouble(), l[9], l[10].toInt()}), (QVariantList{1.0, u"TL"_s, 1}));
            }
            // The order's total must have been brought up to date although the line computations
            // were off during the transfer.
            QCOMPARE(qRound64(own(u"SELECT GENEL_TOPLAM FROM SIPARIS WHERE ID = 501"_s).toDouble()),
                     qRound64(own(u"SELECT SUM(SATIR_TOPLAM) FROM SIPARIS_SATIR WHERE SIPARIS_ID = 501"_s).toDouble()));
        });
        QCOMPARE(offered, QStringList{u"411"_s});
        // Proves that the switch was really on when the other user's line was inserted; without
        // this the checks of that line would say nothing.
        QVERIFY(!offHere.isNull());
        QCOMPARE(otherTotal.toDouble(), 10.0);
        QCOMPARE(s.committed(u"SELECT TOPLAM FROM SIPARIS WHERE ID = 502"_s).toDouble(), 10.0);
        // The switch must not outlive the transfer, or later changes to order lines on this
        // connection would stay uncomputed.
        QVERIFY(own(u"SELECT RDB$GET_CONTEXT('USER_SESSION', 'KV_OFF_T_SIPARIS_SATIR_BU') FROM RDB$DATABASE"_s).isNull());
        QCOMPARE(own(u"SELECT COUNT(*) FROM SIPARIS_SATIR WHERE SIPARIS_ID = 501"_s).toInt(), 0); // "&Vazgeç"
    }

    // The quotation's price is the order's own when both are in one currency; another
    // currency goes through TL at both rates; a missing rate converts nothing.
    void transferConvertsOnlyBetweenCurrencies()
    {
        struct Case
        {
            const char *what;
            QString currency;
            // The order's rate; a null one is written as SQL NULL and stands for an unknown rate.
            QVariant rate;
            double factor; // order price = quotation price × factor; 0: refused
        };
        // The quotation is in EUR at 50. A price of 8 EUR stays 8 in an EUR order even at rate 55,
        // becomes 8 × 50 / 40 = 10 in USD and 8 × 50 = 400 in TL.
        const QList<Case> cases = {
            {"same currency, another rate", u"EUR"_s, 55.0, 1.0},
            {"another currency", u"USD"_s, 40.0, 50.0 / 40.0},
            {"the lira", u"TL"_s, 1.0, 50.0},
            {"another currency without a rate", u"GBP"_s, QVariant(), 0},
        };
        // Each case gets a new session, so no line or rate is carried over from the case before;
        // the case's name goes into the failure messages.
        for (const Case &c : cases) {
            Session s;
            s.sql(u"DELETE FROM SIPARIS_SATIR WHERE SIPARIS_ID = 501"_s);
            s.sql(u"UPDATE SIPARIS SET PARA_BIRIMI = '%1', UYGULANAN_KUR = %2 WHERE ID = 501"_s.arg(
                c.currency, c.rate.isNull() ? u"NULL"_s : c.rate.toString()));
            // A price of 0 would fit whatever factor is used, so it has to be positive.
            const double quoted = s.committed(u"SELECT BIRIM_FIYAT FROM TEKLIF_SATIR WHERE ID = 411"_s).toDouble();
            QVERIFY(quoted > 0);
            // The report window's list keeps its own statement through the transfer.
            kv::Dataset *reports = kv::Frm_DataModule->Tbl_Raporlar;
            // The list gets a statement of its own and is open when the transfer starts, so that
            // the checks after the editor can tell whether the transfer replaced or closed it.
            reports->close();
            reports->setSelectSql(u"SELECT ID, EVRAK_NO FROM SIPARIS"_s);
            reports->open();
            inOrder(false, [&](kv::TFrm_Siparis *e) {
                kvtest::s_other = [&](QDialog *d) -> int {
                    if (auto *w = qobject_cast<kv::TFrm_Teklif_Sec *>(d))
                        w->seciliAktar();
                    return 0;
                };
                e->tekliftenEkle();
                const QVariant price = own(u"SELECT BIRIM_FIYAT FROM SIPARIS_SATIR WHERE SIPARIS_ID = 501"_s);
                // A refused transfer must add no line, so the query finds no row and the price is
                // null. The message has to name the currency whose rate is missing.
                if (c.factor == 0) {
                    QVERIFY2(price.isNull(), c.what);
                    QVERIFY(s.dialogs.last());
                    QVERIFY2(s.dialogs.last()->text.startsWith(u"GBP kuru bilinmiyor"_s),
                             qPrintable(s.dialogs.last()->text));
                } else {
                    // Compared almost exactly, so a price rounded to hundredths on the way would
                    // fail whenever the conversion gives more decimals.
                    QVERIFY2(qAbs(price.toDouble() - quoted * c.factor) < 1e-9, c.what);
                }
            });
            QCOMPARE(reports->selectSql(), u"SELECT ID, EVRAK_NO FROM SIPARIS"_s);
            QVERIFY(reports->isActive());
        }
    }
};

// Creates the QApplication that the windows need and runs the test slots. The moc file is included
// below because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestSiparis)
#include "test_siparis.moc"
