// The report lists, the quotation analysis with its chart and the product price
// analysis, on a real company database.

#include "AppFixture.h"
#include "TestSupport.h"

#include "app/Ana_Form.h"
#include "app/Program.h"
#include "data/Clock.h"
#include "data/DataFolderSetup.h"
#include "data/ProgramFolder.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "documents/Siparis_Formu.h"
#include "documents/TeklifKomutlari.h"
#include "documents/Teklif_Formu.h"
#include "fb/Statement.h"
#include "followup/AnalizGrafik.h"
#include "followup/Fiyat_Analiz.h"
#include "followup/Rapor_Filtre.h"
#include "followup/Raporlar.h"
#include "runtime/WindowOpeners.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/GridGroupPanel.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using kv::ReportKind;
using kv::ReportRestriction;

namespace {

kv::TFrm_DataModule *dm() { return kv::Frm_DataModule; }

// Customers 1 "Işık Elektrik" and 3 "Boş Müşteri" (no documents) in group 1, 2 "Çınar Yapı" in
// group 2; products 201 "Kablo" (100 TL, cost 60 TL) and 202 "Priz" (5 TL, no cost), VAT 20 %.
//
// Quotations (status, currency, representative):
//   501  2026-03-02  customer 1  BEKLEMEDE     TL   Sistem Yöneticisi  lines 9001 Kablo 2 × 100 = 240, 9002 "Montaj" (no product) 60
//   502  2026-03-15  customer 2  KABUL EDİLDİ  USD  Ayşe Demir         lines 9003 Kablo 12, 9004 Priz 6 (this line's own customer is 1)
//   503  2026-02-10  customer 1  archived revision of 504 (REVIZYON 1)    line 9005 Kablo 840
//   504  2026-03-20  customer 1  BEKLEMEDE     TL   Ayşe Demir         line 9006 Kablo 108
//   505  2026-04-01  customer 2  GÖNDERİLDİ    EUR  Ayşe Demir         line 9007 "Danışmanlık" 120 (no cost)
// Orders: 601 (customer 1, TL, Sistem Yöneticisi) lines 611 Kablo 10 (delivered 4 + 3 + 3: closed) and
// 612 Priz 5; 602 (customer 2, EUR, Ayşe Demir) line 621 Kablo 3 (its own customer 1), delivered 1.
const QStringList kData = {
    u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (1, -1, 'Bayiler')"_s,
    u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (2, -1, 'Kurumsal')"_s,
    u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID, TEL_NO_1) VALUES (1, 'Işık Elektrik', 1, '0212 555 01 01')"_s,
    u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID) VALUES (2, 'Çınar Yapı', 2)"_s,
    u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID) VALUES (3, 'Boş Müşteri', 1)"_s,
    u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (1, -1, 'Genel')"_s,
    u"INSERT INTO STOK_KARTI (ID, GRUP_ID, STOK_KODU, STOK_ADI, BIRIM, SATIS_FIYAT, SATIS_FIYAT_DOVIZ, ALIS_FIYAT, "
    "ALIS_FIYAT_DOVIZ, KDV_ORANI, ISK_ORANI) VALUES (201, 1, 'K-1', 'Kablo', 'mt', 100, 'TL', 60, 'TL', 20, 0)"_s,
    u"INSERT INTO STOK_KARTI (ID, GRUP_ID, STOK_KODU, STOK_ADI, BIRIM, SATIS_FIYAT, SATIS_FIYAT_DOVIZ, KDV_ORANI, "
    "ISK_ORANI) VALUES (202, 1, 'P-1', 'Priz', 'ad', 5, 'TL', 20, 0)"_s,
    u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, "
    "TEKLIF_SON_DURUM, SATIS_TEMSILCISI) VALUES (501, 1, 0, 'T-501', '2026-03-02', 1, 'TL', 1, 'BEKLEMEDE', "
    "'Sistem Yöneticisi')"_s,
    u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, "
    "TEKLIF_SON_DURUM, SATIS_TEMSILCISI) VALUES (502, 1, 0, 'T-502', '2026-03-15', 2, 'USD', 40, 'KABUL EDİLDİ', "
    "'Ayşe Demir')"_s,
    u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, REVIZYON_ID, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, "
    "UYGULANAN_KUR, TEKLIF_SON_DURUM, SATIS_TEMSILCISI) VALUES (503, 1, 1, 503, 'T-503', '2026-02-10', 1, 'TL', 1, "
    "'BEKLEMEDE', 'Ayşe Demir')"_s,
    u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, REVIZYON_ID, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, "
    "UYGULANAN_KUR, TEKLIF_SON_DURUM, SATIS_TEMSILCISI) VALUES (504, 1, 0, 503, 'T-503', '2026-03-20', 1, 'TL', 1, "
    "'BEKLEMEDE', 'Ayşe Demir')"_s,
    u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, "
    "TEKLIF_SON_DURUM, SATIS_TEMSILCISI) VALUES (505, 1, 0, 'T-505', '2026-04-01', 2, 'EUR', 50, 'GÖNDERİLDİ', "
    "'Ayşe Demir')"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TARIH, TEKLIF_PARA_BIRIMI, TEKLIF_KUR, STOK_KART_ID, MIKTAR) "
    "VALUES (9001, 501, '2026-03-02', 'TL', 1, 201, 2)"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TARIH, TEKLIF_PARA_BIRIMI, TEKLIF_KUR, STOK_ADI, MIKTAR, BIRIM_FIYAT, "
    "KDV_ORANI) VALUES (9002, 501, '2026-03-02', 'TL', 1, 'Montaj', 1, 50, 20)"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TARIH, TEKLIF_PARA_BIRIMI, TEKLIF_KUR, STOK_KART_ID, MIKTAR) "
    "VALUES (9003, 502, '2026-03-15', 'USD', 40, 201, 1)"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TARIH, TEKLIF_PARA_BIRIMI, TEKLIF_KUR, STOK_KART_ID, MIKTAR) "
    "VALUES (9004, 502, '2026-03-15', 'USD', 40, 202, 1)"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TARIH, TEKLIF_PARA_BIRIMI, TEKLIF_KUR, STOK_KART_ID, MIKTAR) "
    "VALUES (9005, 503, '2026-02-10', 'TL', 1, 201, 7)"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TARIH, TEKLIF_PARA_BIRIMI, TEKLIF_KUR, STOK_KART_ID, MIKTAR) "
    "VALUES (9006, 504, '2026-03-20', 'TL', 1, 201, 1)"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, TARIH, TEKLIF_PARA_BIRIMI, TEKLIF_KUR, STOK_ADI, MIKTAR, BIRIM_FIYAT, "
    "KDV_ORANI) VALUES (9007, 505, '2026-04-01', 'EUR', 50, 'Danışmanlık', 1, 100, 20)"_s,
    // Typed unit prices, as the editor posts them after the product.
    u"UPDATE TEKLIF_SATIR SET BIRIM_FIYAT = 10 WHERE ID = 9003"_s,
    u"UPDATE TEKLIF_SATIR SET BIRIM_FIYAT = 5 WHERE ID = 9004"_s,
    u"UPDATE TEKLIF_SATIR SET BIRIM_FIYAT = 90 WHERE ID = 9006"_s,
    u"UPDATE TEKLIF_SATIR SET CARI_KART_ID = 1 WHERE ID = 9004"_s,
    u"INSERT INTO SIPARIS (ID, ISLEM_TIPI, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, KAPANDI, "
    "SATIS_TEMSILCISI) VALUES (601, 1, 'S-601', '2026-03-05', 1, 'TL', 1, '2', 'Sistem Yöneticisi')"_s,
    u"INSERT INTO SIPARIS (ID, ISLEM_TIPI, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, KAPANDI, "
    "SATIS_TEMSILCISI) VALUES (602, 1, 'S-602', '2026-03-06', 2, 'EUR', 50, '1', 'Ayşe Demir')"_s,
    u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, TARIH, SIPARIS_PARA_BIRIMI, SIPARIS_KUR, STOK_KART_ID, MIKTAR) "
    "VALUES (611, 601, '2026-03-05', 'TL', 1, 201, 10)"_s,
    u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, TARIH, SIPARIS_PARA_BIRIMI, SIPARIS_KUR, STOK_KART_ID, MIKTAR) "
    "VALUES (612, 601, '2026-03-05', 'TL', 1, 202, 5)"_s,
    u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, TARIH, SIPARIS_PARA_BIRIMI, SIPARIS_KUR, STOK_KART_ID, MIKTAR) "
    "VALUES (621, 602, '2026-03-06', 'EUR', 50, 201, 3)"_s,
    u"UPDATE SIPARIS_SATIR SET CARI_KART_ID = 1 WHERE ID = 621"_s,
    u"INSERT INTO SIPARIS_TESLIMAT (ID, SIPARIS_ID, SIPARIS_SATIR_ID, MIKTAR, TARIH, EVRAK_NO, PLAKA) "
    "VALUES (631, 601, 611, 4, '2026-03-07', 'IRS-1', '34 AB 123')"_s,
    u"INSERT INTO SIPARIS_TESLIMAT (ID, SIPARIS_ID, SIPARIS_SATIR_ID, MIKTAR, TARIH, EVRAK_NO) "
    "VALUES (632, 601, 611, 3, '2026-03-08', 'IRS-2')"_s,
    u"INSERT INTO SIPARIS_TESLIMAT (ID, SIPARIS_ID, SIPARIS_SATIR_ID, MIKTAR, TARIH, EVRAK_NO) "
    "VALUES (633, 601, 611, 3, '2026-03-09', 'IRS-3')"_s,
    u"INSERT INTO SIPARIS_TESLIMAT (ID, SIPARIS_ID, SIPARIS_SATIR_ID, MIKTAR, TARIH, EVRAK_NO) "
    "VALUES (634, 602, 621, 1, '2026-03-10', 'IRS-4')"_s,
};

// The key of each kind's rows: the document, the line, or the delivery.
QString keyOf(ReportKind kind)
{
    return kind == ReportKind::Deliveries ? u"TESLIMAT_ID"_s : u"ID"_s;
}

// The keys of the rows a report lists, sorted.
QList<int> listedKeys(ReportKind kind)
{
    kv::Dataset *ds = dm()->Tbl_Raporlar;
    QList<int> out;
    const int k = ds->fieldIndex(keyOf(kind));
    for (int r = 0; ds->isActive() && r < ds->rowCount(); ++r)
        out << ds->valueAt(r, k).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

// The source row of the report row whose key is key.
int rowOf(ReportKind kind, int key)
{
    kv::Dataset *ds = dm()->Tbl_Raporlar;
    const int k = ds->fieldIndex(keyOf(kind));
    for (int r = 0; r < ds->rowCount(); ++r)
        if (ds->valueAt(r, k).toInt() == key)
            return r;
    return -1;
}

} // namespace

class TestRaporlar : public QObject
{
    Q_OBJECT

    struct Session
    {
        kvtest::AppFixture fixture;
        kv::ui::ScopedScriptedDialogs dialogs;
        explicit Session(const QString &user = u"yonetici"_s, const QString &registrySql = {})
        {
            if (!registrySql.isEmpty())
                fixture.registrySql(registrySql);
            fixture.companySql(kData);
            fixture.signIn(user);
            kv::registerWindowOpeners();
            // The settings' decimals, as the main window applies them.
            dm()->Para_Ondalik();
            dm()->Miktar_Ondalik();
        }
        ~Session()
        {
            kv::ui::ModalOpener::setHook({});
            fixture.signOut();
        }
    };

    // Opens a registered command with the modal windows it shows handed to script.
    template <typename Window, typename Script> static int withWindow(const std::function<void()> &open, Script script)
    {
        int seen = 0;
        kv::ui::ModalOpener::setHook([&](QDialog *d) -> int {
            if (auto *w = qobject_cast<Window *>(d)) {
                ++seen;
                w->show();
                script(w);
            }
            return 0;
        });
        open();
        kv::ui::ModalOpener::setHook({});
        return seen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    // Every kind, unrestricted: an ordinary user sees his own documents only and the
    // footers follow; archived revisions (503) and their lines (9005) never show; amounts
    // in different currencies are summed apart.
    void representativeFilterInEveryKind_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<ReportKind>("kind");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("countField");
        QTest::addColumn<QString>("sumField");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<int>("administrators"); // rows of documents of "Sistem Yöneticisi"
        QTest::newRow("quotations, admin") << u"yonetici"_s << ReportKind::Quotations << QList<int>{501, 502, 504, 505}
                                           << u"TEKLIF_SON_DURUM"_s << u"GENEL_TOPLAM"_s
                                           << u"120,00 EUR; 408,00 TL; 18,00 USD"_s << 1;
        QTest::newRow("quotations, ordinary") << u"ayse"_s << ReportKind::Quotations << QList<int>{502, 504, 505}
                                              << u"TEKLIF_SON_DURUM"_s << u"GENEL_TOPLAM"_s
                                              << u"120,00 EUR; 108,00 TL; 18,00 USD"_s << 0;
        QTest::newRow("quotations, no flag") << u"misafir"_s << ReportKind::Quotations
                                             << QList<int>{501, 502, 504, 505} << u"TEKLIF_SON_DURUM"_s
                                             << u"GENEL_TOPLAM"_s << u"120,00 EUR; 408,00 TL; 18,00 USD"_s << 1;
        QTest::newRow("lines, admin") << u"yonetici"_s << ReportKind::QuotationLines
                                      << QList<int>{9001, 9002, 9003, 9004, 9006, 9007} << u"STOK_ADI"_s
                                      << u"SATIR_TOPLAM"_s << u"120,00 EUR; 408,00 TL; 18,00 USD"_s << 2;
        QTest::newRow("lines, ordinary") << u"ayse"_s << ReportKind::QuotationLines
                                         << QList<int>{9003, 9004, 9006, 9007} << u"STOK_ADI"_s << u"SATIR_TOPLAM"_s
                                         << u"120,00 EUR; 108,00 TL; 18,00 USD"_s << 0;
        QTest::newRow("orders, admin") << u"yonetici"_s << ReportKind::Orders << QList<int>{601, 602} << u"KAPANDI"_s
                                       << u"GENEL_TOPLAM"_s << u"7,20 EUR; 1.230,00 TL"_s << 1;
        QTest::newRow("orders, ordinary") << u"ayse"_s << ReportKind::Orders << QList<int>{602} << u"KAPANDI"_s
                                          << u"GENEL_TOPLAM"_s << u"7,20 EUR"_s << 0;
        QTest::newRow("order lines, admin") << u"yonetici"_s << ReportKind::OrderLines << QList<int>{611, 612, 621}
                                            << u"STOK_ADI"_s << u"SATIR_TOPLAM"_s << u"7,20 EUR; 1.230,00 TL"_s << 2;
        QTest::newRow("order lines, ordinary") << u"ayse"_s << ReportKind::OrderLines << QList<int>{621}
                                               << u"STOK_ADI"_s << u"SATIR_TOPLAM"_s << u"7,20 EUR"_s << 0;
        // What each delivery delivered of its line's total: 4, 3 and 3 of 10 (1.200 TL) and 1 of
        // 3 (7,20 EUR); the line total itself would count once per delivery.
        QTest::newRow("deliveries, admin") << u"yonetici"_s << ReportKind::Deliveries
                                           << QList<int>{631, 632, 633, 634} << u"STOK_ADI"_s
                                           << u"TESLIM_EDILEN_TUTAR"_s << u"2,40 EUR; 1.200,00 TL"_s << 3;
        QTest::newRow("deliveries, ordinary") << u"ayse"_s << ReportKind::Deliveries << QList<int>{634}
                                              << u"STOK_ADI"_s << u"TESLIM_EDILEN_TUTAR"_s << u"2,40 EUR"_s << 0;
    }
    void representativeFilterInEveryKind()
    {
        QFETCH(QString, user);
        QFETCH(ReportKind, kind);
        QFETCH(QList<int>, keys);
        QFETCH(QString, countField);
        QFETCH(QString, sumField);
        QFETCH(QString, sum);
        QFETCH(int, administrators);
        Session s(user);
        kv::TFrm_Raporlar w(kind);
        w.show();
        QCOMPARE(listedKeys(kind), keys);
        QCOMPARE(w.grid()->footerText(countField), QString::number(keys.size()));
        if (!sumField.isEmpty())
            QCOMPARE(w.grid()->footerText(sumField), sum);
        // The footers follow the filter row.
        w.grid()->setFilterText(u"SATIS_TEMSILCISI"_s, u"sistem"_s);
        QCOMPARE(w.grid()->footerText(countField), QString::number(administrators));
        QVERIFY(s.dialogs.records.isEmpty());
    }

    // The report items of the customer and product pages restrict the list to the row
    // those pages show: quotation lines by their own customer, order lines and deliveries
    // by their order's.
    void restrictions_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("id"); // the customer or product the page shows
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<int>>("keys");
        const QString c = u"Müşteri Takip İşlemleri/"_s, p = u"Ürün Takip İşlemleri/"_s;
        QTest::newRow("customer quotations") << u"yonetici"_s << c + u"Teklifler"_s << 1 << u"TEKLİF LİSTESİ"_s
                                             << QList<int>{501, 504};
        QTest::newRow("customer quoted products") << u"yonetici"_s << c + u"Teklif Verilen Ürünler"_s << 1
                                                  << u"TEKLİF SATIR LİSTESİ"_s << QList<int>{9001, 9002, 9004, 9006};
        QTest::newRow("customer quoted products, ordinary")
            << u"ayse"_s << c + u"Teklif Verilen Ürünler"_s << 1 << u"TEKLİF SATIR LİSTESİ"_s << QList<int>{9004, 9006};
        QTest::newRow("customer orders") << u"yonetici"_s << c + u"Siparişler"_s << 1 << u"SİPARİŞ LİSTESİ"_s
                                         << QList<int>{601};
        QTest::newRow("customer ordered products") << u"yonetici"_s << c + u"Sipariş Verilen Ürünler"_s << 1
                                                   << u"SİPARİŞ DETAY LİSTESİ"_s << QList<int>{611, 612};
        QTest::newRow("customer deliveries") << u"yonetici"_s << c + u"Sipariş Teslimat"_s << 1
                                             << u"SİPARİŞ TESLİMAT LİSTESİ"_s << QList<int>{631, 632, 633};
        QTest::newRow("customer without documents") << u"yonetici"_s << c + u"Teklifler"_s << 3
                                                    << u"TEKLİF LİSTESİ"_s << QList<int>{};
        QTest::newRow("product quotations") << u"yonetici"_s << p + u"Teklifler"_s << 201 << u"TEKLİF SATIR LİSTESİ"_s
                                            << QList<int>{9001, 9003, 9006};
        QTest::newRow("product quotations, ordinary") << u"ayse"_s << p + u"Teklifler"_s << 201
                                                      << u"TEKLİF SATIR LİSTESİ"_s << QList<int>{9003, 9006};
        QTest::newRow("product orders") << u"yonetici"_s << p + u"Siparişler"_s << 201 << u"SİPARİŞ DETAY LİSTESİ"_s
                                        << QList<int>{611, 621};
        QTest::newRow("product deliveries") << u"yonetici"_s << p + u"Sipariş Teslimat"_s << 201
                                            << u"SİPARİŞ TESLİMAT LİSTESİ"_s << QList<int>{631, 632, 633, 634};
    }
    void restrictions()
    {
        QFETCH(QString, user);
        QFETCH(QString, command);
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(QList<int>, keys);
        Session s(user);
        // The page's list on the row, as the customer or product page leaves it.
        const bool customer = command.startsWith(u"Müşteri"_s);
        kv::Dataset *groups = customer ? dm()->Tbl_Cari_Grup_Liste : dm()->Tbl_Stok_Grup_Liste;
        kv::Dataset *list = customer ? dm()->Tbl_Cari_Liste : dm()->Tbl_Stok_Liste;
        groups->open();
        list->open();
        QVERIFY(groups->locate(u"PR_ID"_s, customer ? (id == 2 ? 2 : 1) : 1));
        QVERIFY(list->locate(u"ID"_s, id));
        const kv::WindowOpeners::Opener open = kv::WindowOpeners::get(command);
        QVERIFY2(open, qPrintable(command));
        const int seen = withWindow<kv::TFrm_Raporlar>([&] { open(nullptr); }, [&](kv::TFrm_Raporlar *w) {
            QCOMPARE(w->title(), title);
            QCOMPARE(w->findChild<QLabel *>(u"baslik"_s)->text(), title);
            QCOMPARE(listedKeys(w->kind()), keys);
        });
        QCOMPARE(seen, 1);
        QVERIFY(!dm()->Tbl_Raporlar->isActive()); // closed with the window
    }

    // A closed order line (every delivery done) is drawn in red in the order-line list, and
    // so is each of its deliveries; three deliveries of one line are three rows there.
    void closedOrderLinesInRed()
    {
        Session s;
        const auto red = [](kv::TFrm_Raporlar &w, int row) {
            const kv::ui::GridProxyModel *p = w.grid()->proxyModel();
            return p->data(p->index(p->proxyRow(row), p->columnOf(u"EVRAK_NO"_s)), Qt::ForegroundRole).value<QColor>()
                   == QColor(Qt::red);
        };
        {
            kv::TFrm_Raporlar w(ReportKind::OrderLines);
            QVERIFY(red(w, rowOf(ReportKind::OrderLines, 611)));
            QVERIFY(!red(w, rowOf(ReportKind::OrderLines, 612)));
            QCOMPARE(w.grid()->cellText(rowOf(ReportKind::OrderLines, 611), u"STATU"_s), u"Kapandı"_s);
            QCOMPARE(w.grid()->cellText(rowOf(ReportKind::OrderLines, 612), u"STATU"_s), u"Bekliyor"_s);
            QCOMPARE(w.grid()->cellText(rowOf(ReportKind::OrderLines, 611), u"KAPANDI"_s), u"Onaylandı"_s);
            QCOMPARE(w.grid()->cellText(rowOf(ReportKind::OrderLines, 611), u"BEKLEYEN_MIKTAR"_s), u"0,00 "_s); // the quantity style ends in a blank
        }
        kv::TFrm_Raporlar w(ReportKind::Deliveries);
        kv::Dataset *ds = dm()->Tbl_Raporlar;
        int ofLine611 = 0;
        for (int r = 0; r < ds->rowCount(); ++r) {
            const bool closedLine = ds->valueAt(r, ds->fieldIndex(u"ID"_s)).toInt() == 611;
            ofLine611 += closedLine;
            QCOMPARE(red(w, r), closedLine);
        }
        QCOMPARE(ofLine611, 3);
        QCOMPARE(w.grid()->cellText(rowOf(ReportKind::Deliveries, 631), u"TESLIM_NO"_s), u"IRS-1"_s);
        QCOMPARE(w.grid()->cellText(rowOf(ReportKind::Deliveries, 631), u"TESLIM_EDILEN"_s), u"4,00 "_s);
        QVERIFY(w.grid()->isColumnVisible(u"TESLIM_EDILEN_TUTAR"_s));
        QCOMPARE(w.grid()->columnCaption(u"TESLIM_EDILEN_TUTAR"_s), u"Teslim Edilen Tutar"_s);
        QCOMPARE(w.grid()->footerText(u"SATIR_TOPLAM"_s), QString()); // a line's total, once per delivery
        QCOMPARE(w.grid()->cellText(rowOf(ReportKind::Deliveries, 631), u"TESLIM_TARIH"_s), u"07.03.2026"_s);
    }

    // "Teklif Düzenle" opens the quotation of the row (the line's quotation in the line
    // list) with the list's rights test; "Teklifi İncele" opens it read-only, for anyone.
    void quotationCommands()
    {
        Session s(u"ayse"_s);
        kv::TFrm_Raporlar w(ReportKind::QuotationLines);
        w.show();
        struct Opened
        {
            kv::TFrm_Teklif::Mode mode;
            int id;
        };
        QList<Opened> opened;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            if (auto *e = qobject_cast<kv::TFrm_Teklif *>(d))
                opened.append({e->mode(), dm()->Tbl_Teklif->value(u"ID"_s).toInt()});
            return 0;
        });
        const auto press = [&](const QString &button) { w.findChild<QPushButton *>(button)->click(); };
        QVERIFY(w.grid()->setCurrentSourceRow(rowOf(ReportKind::QuotationLines, 9003))); // accepted: not hers to change
        press(u"Teklif Düzenle"_s);
        QCOMPARE(s.dialogs.texts(), QStringList{u"Yetkiniz Yok !"_s});
        press(u"Teklifi İncele"_s);
        QVERIFY(w.grid()->setCurrentSourceRow(rowOf(ReportKind::QuotationLines, 9006))); // pending
        press(u"Teklif Düzenle"_s);
        kv::ui::ModalOpener::setHook({});
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0).mode, kv::TFrm_Teklif::View);
        QCOMPARE(opened.at(0).id, 502);
        QCOMPARE(opened.at(1).mode, kv::TFrm_Teklif::Edit);
        QCOMPARE(opened.at(1).id, 504);
        QCOMPARE(s.dialogs.texts().size(), 1);

        // A filter that leaves nothing: the commands act as on an empty list.
        w.grid()->setFilterText(u"STOK_ADI"_s, u"yok böyle"_s);
        press(u"Teklifi İncele"_s);
        QCOMPARE(s.dialogs.last()->text, u"Kayıt bulunumadı !"_s);
        QCOMPARE(s.dialogs.last()->caption, u"Bilgi"_s);
        QCOMPARE(s.dialogs.last()->icon, kv::ui::Icon::Information);
    }

    // The order kinds open the order of the row (a delivery's: its line's order) in the
    // order editor, editing with the order page's rights test, viewing for anyone.
    void orderCommands()
    {
        Session s(u"misafir"_s);
        kv::TFrm_Raporlar w(ReportKind::Deliveries);
        w.show();
        QList<QPair<kv::DocumentEditor::Mode, int>> opened;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            if (auto *e = qobject_cast<kv::TFrm_Siparis *>(d))
                opened.append({e->mode(), dm()->Tbl_Siparis->value(u"ID"_s).toInt()});
            return 0;
        });
        QVERIFY(w.grid()->setCurrentSourceRow(rowOf(ReportKind::Deliveries, 634)));
        w.findChild<QPushButton *>(u"Sipariş Düzenle"_s)->click(); // no flag: not his to change
        w.findChild<QPushButton *>(u"Sipariş İncele"_s)->click();
        kv::ui::ModalOpener::setHook({});
        QCOMPARE(s.dialogs.texts(), QStringList{u"Yetkiniz Yok !"_s});
        QCOMPARE(opened, (QList<QPair<kv::DocumentEditor::Mode, int>>{{kv::DocumentEditor::View, 602}}));
        QVERIFY(!w.findChild<QPushButton *>(u"Teklif Düzenle"_s));
        dm()->IBTransaction.rollbackRetaining();
    }

    // An ordinary user edits his orders from the order reports as from the order page.
    void ordinaryUserEditsOrders()
    {
        Session s(u"ayse"_s);
        kv::TFrm_Raporlar w(ReportKind::Orders);
        w.show();
        int opened = 0;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            if (auto *e = qobject_cast<kv::TFrm_Siparis *>(d); e && e->mode() == kv::DocumentEditor::Edit)
                opened = dm()->Tbl_Siparis->value(u"ID"_s).toInt();
            return 0;
        });
        w.duzenle();
        kv::ui::ModalOpener::setHook({});
        QCOMPARE(opened, 602);
        QVERIFY(s.dialogs.records.isEmpty());
        dm()->IBTransaction.rollbackRetaining();
    }

    // The layout is stored under Ayarlar/ when the window closes (Esc too) and comes back
    // at the next opening; the filter does not. "Arama ve Filtreleme" clears the filter.
    void layoutFilterAndEsc()
    {
        Session s;
        {
            kv::TFrm_Raporlar w(ReportKind::Quotations);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.grid()->sortField(), u"TARIH"_s);
            QCOMPARE(w.grid()->sortOrder(), Qt::DescendingOrder);
            w.grid()->setColumnVisible(u"GSM_NO"_s, false);
            w.grid()->setFilterText(u"UNVANI"_s, u"ışık"_s);
            QCOMPARE(w.grid()->rowCount(), 2);
            w.aramaFiltre();
            QCOMPARE(w.grid()->rowCount(), 4);
            w.grid()->setFilterText(u"UNVANI"_s, u"ışık"_s);
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(!w.isVisible());
            QVERIFY(!dm()->Tbl_Raporlar->isActive());
        }
        QVERIFY(QFile::exists(s.fixture.settingsFile(u"RTeklif"_s)));
        kv::TFrm_Raporlar again(ReportKind::Quotations);
        QVERIFY(!again.grid()->isColumnVisible(u"GSM_NO"_s));
        QCOMPARE(again.grid()->rowCount(), 4);
        // Another kind keeps a file of its own.
        QVERIFY(kv::TFrm_Raporlar(ReportKind::QuotationLines).grid()->isColumnVisible(u"STOK_KODU"_s));
    }

    // The price history of the product on the editor's current line: its lines in every
    // quotation (archived revisions too), newest first, an ordinary user's own only; a line
    // without product has none.
    void priceAnalysis_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("admin") << u"yonetici"_s << 9001 << u"Kablo"_s << QList<int>{9006, 9003, 9001, 9005};
        QTest::newRow("ordinary") << u"ayse"_s << 9001 << u"Kablo"_s << QList<int>{9006, 9003, 9005};
        QTest::newRow("no product") << u"yonetici"_s << 9002 << u"Montaj"_s << QList<int>{};
    }
    void priceAnalysis()
    {
        QFETCH(QString, user);
        QFETCH(int, line);
        QFETCH(QString, product);
        QFETCH(QList<int>, lines);
        Session s(user);
        kv::teklif::openHeader(501, {});
        kv::teklif::openDetails();
        QVERIFY(dm()->Tbl_Teklif_Satir->locate(u"ID"_s, line));
        const int seen = withWindow<kv::TFrm_Fiyat_Analiz>(
            [] { kv::WindowOpeners::get(u"Ürün Fiyat Analizi"_s)(nullptr); }, [&](kv::TFrm_Fiyat_Analiz *w) {
                QCOMPARE(w->productName(), product);
                QList<int> shown;
                kv::Dataset *ds = dm()->Tbl_Fiyat_Analiz;
                const kv::ui::GridProxyModel *p = w->grid()->proxyModel();
                for (int r = 0; r < p->rowCount(); ++r)
                    shown << ds->valueAt(p->sourceRow(r), ds->fieldIndex(u"ID"_s)).toInt();
                QCOMPARE(shown, lines);
            });
        QCOMPARE(seen, 1);
        QVERIFY(!dm()->Tbl_Fiyat_Analiz->isActive());
        dm()->IBTransaction.rollbackRetaining();
    }

    // The main window's "Analiz" opens the analysis for administrators only: a YONETICI of
    // "False", NULL or empty is refused alike.
    void analysisOnlyForAdministrators_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("registrySql");
        QTest::addColumn<bool>("opens");
        QTest::newRow("administrator") << u"yonetici"_s << QString() << true;
        QTest::newRow("False") << u"ayse"_s << QString() << false;
        QTest::newRow("NULL") << u"misafir"_s << QString() << false;
        QTest::newRow("empty") << u"misafir"_s << u"UPDATE KULLANICI SET YONETICI = '' WHERE KULLANICI_ADI = 'misafir'"_s
                               << false;
        QTest::newRow("true, not True") << u"misafir"_s
                                        << u"UPDATE KULLANICI SET YONETICI = 'true' WHERE KULLANICI_ADI = 'misafir'"_s
                                        << false;
    }
    void analysisOnlyForAdministrators()
    {
        QFETCH(QString, user);
        QFETCH(QString, registrySql);
        QFETCH(bool, opens);
        Session s(user, registrySql);
        kv::TFrm_Ana_Form w;
        w.show();
        const int seen = withWindow<kv::TFrm_Analiz>([&] { w.action(u"Analiz"_s)->trigger(); },
                                                    [](kv::TFrm_Analiz *a) { QCOMPARE(a->windowTitle(), u"Teklif Analiz"_s); });
        QCOMPARE(seen, opens ? 1 : 0);
        if (opens) {
            QVERIFY(s.dialogs.records.isEmpty());
        } else {
            QCOMPARE(s.dialogs.texts(), QStringList{u"Giriş Yetkiniz Yok !"_s});
            QCOMPARE(s.dialogs.last()->caption, u"Uyarı"_s);
            QCOMPARE(s.dialogs.last()->icon, kv::ui::Icon::Warning);
        }
    }

    // The toolbar's "Raporlar" and the product page's "Takip İşlemleri" open the report
    // window with their kind (and product).
    void mainWindowMenus_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<ReportKind>("kind");
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("Teklif Raporları") << u"Teklif Raporları"_s << ReportKind::Quotations
                                          << QList<int>{501, 502, 504, 505};
        QTest::newRow("Teklif Satır Raporları") << u"Teklif Satır Raporları"_s << ReportKind::QuotationLines
                                                << QList<int>{9001, 9002, 9003, 9004, 9006, 9007};
        QTest::newRow("Sipariş Raporları") << u"Sipariş Raporları"_s << ReportKind::Orders << QList<int>{601, 602};
        QTest::newRow("Sipariş Satır Raporları") << u"Sipariş Satır Raporları"_s << ReportKind::OrderLines
                                                 << QList<int>{611, 612, 621};
        QTest::newRow("Sipariş Teslimat Raporları") << u"Sipariş Teslimat Raporları"_s << ReportKind::Deliveries
                                                    << QList<int>{631, 632, 633, 634};
        QTest::newRow("customer: Teklif Verilen Ürünler") << u"Müşteri Takip İşlemleri/Teklif Verilen Ürünler"_s
                                                          << ReportKind::QuotationLines
                                                          << QList<int>{9001, 9002, 9004, 9006};
        QTest::newRow("customer: Sipariş Teslimat") << u"Müşteri Takip İşlemleri/Sipariş Teslimat"_s
                                                    << ReportKind::Deliveries << QList<int>{631, 632, 633};
        QTest::newRow("product: Teklifler") << u"Ürün Takip İşlemleri/Teklifler"_s << ReportKind::QuotationLines
                                            << QList<int>{9001, 9003, 9006};
        QTest::newRow("product: Sipariş Teslimat") << u"Ürün Takip İşlemleri/Sipariş Teslimat"_s
                                                   << ReportKind::Deliveries << QList<int>{631, 632, 633, 634};
    }
    void mainWindowMenus()
    {
        QFETCH(QString, action);
        QFETCH(ReportKind, kind);
        QFETCH(QList<int>, keys);
        Session s;
        kv::TFrm_Ana_Form w;
        w.show();
        if (action.startsWith(u"Ürün"_s)) {
            w.showPage(kv::TFrm_Ana_Form::PageStok);
            QVERIFY(w.grid(kv::TFrm_Ana_Form::PageStok)->setCurrentSourceRow(0)); // Kablo, the first product
            QCOMPARE(dm()->Tbl_Stok_Liste->value(u"ID"_s).toInt(), 201);
        } else if (action.startsWith(u"Müşteri"_s)) {
            w.showPage(kv::TFrm_Ana_Form::PageCari);
            QVERIFY(w.grid(kv::TFrm_Ana_Form::PageCari)->setCurrentSourceRow(0)); // Işık Elektrik in "Bayiler"
            QCOMPARE(dm()->Tbl_Cari_Liste->value(u"ID"_s).toInt(), 1);
        }
        QAction *a = w.action(action);
        QVERIFY2(a && a->isVisible(), qPrintable(action));
        const int seen = withWindow<kv::TFrm_Raporlar>([&] { a->trigger(); }, [&](kv::TFrm_Raporlar *r) {
            QCOMPARE(r->kind(), kind);
            QCOMPARE(listedKeys(kind), keys);
        });
        QCOMPARE(seen, 1);
        QVERIFY(s.dialogs.records.isEmpty());
    }

    // ---- the quotation analysis ----

    // A quotation dated on either date is counted; archived revisions never are.
    void analysisDates_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows"); // year-month status count, in the view's order
        QTest::newRow("on both dates") << QDate(2026, 3, 2) << QDate(2026, 3, 15)
                                       << QStringList{u"2026-3 BEKLEMEDE 1"_s, u"2026-3 KABUL EDİLDİ 1"_s};
        QTest::newRow("a day inside each") << QDate(2026, 3, 3) << QDate(2026, 3, 14) << QStringList{};
        QTest::newRow("three months") << QDate(2026, 2, 1) << QDate(2026, 4, 30)
                                      << QStringList{u"2026-3 BEKLEMEDE 2"_s, u"2026-3 KABUL EDİLDİ 1"_s,
                                                     u"2026-4 GÖNDERİLDİ 1"_s};
    }
    void analysisDates()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, rows);
        Session s;
        kv::TFrm_Analiz w;
        w.startDate()->setValue(from);
        w.endDate()->setValue(to);
        w.raporla();
        kv::Dataset *ds = dm()->Tbl_Analiz;
        QStringList got;
        for (int r = 0; r < ds->rowCount(); ++r)
            got << u"%1-%2 %3 %4"_s.arg(ds->valueAt(r, ds->fieldIndex(u"YIL"_s)).toInt())
                       .arg(ds->valueAt(r, ds->fieldIndex(u"AY"_s)).toInt())
                       .arg(ds->valueAt(r, ds->fieldIndex(u"TEKLIF_SON_DURUM"_s)).toString())
                       .arg(ds->valueAt(r, ds->fieldIndex(u"TEKLIF_SAYISI"_s)).toInt());
        got.sort(); // the view orders by year and month only
        QCOMPARE(got, rows);
        QVERIFY(s.dialogs.records.isEmpty());
    }

    // The first view runs when the window opens; changing a date waits for "&Raporla",
    // which does nothing while a date is empty; choosing another view runs it.
    void analysisRunsOnRaporlaAndViewChoice()
    {
        Session s;
        kv::Clock::set(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        const auto restore = qScopeGuard([] { kv::Clock::set({}); });
        kv::TFrm_Analiz w;
        QCOMPARE(w.currentView(), int(kv::TFrm_Analiz::Monthly));
        // Both dates today: 502 of 15 March alone.
        QCOMPARE(w.startDate()->value().toDate(), QDate(2026, 3, 15));
        QCOMPARE(dm()->Tbl_Analiz->rowCount(), 1);
        w.startDate()->setValue(QDate(2026, 2, 1));
        w.endDate()->setValue(QDate(2026, 4, 30));
        w.raporla();
        QCOMPARE(dm()->Tbl_Analiz->rowCount(), 3);
        w.endDate()->setValue(QDate(2026, 3, 31));
        QCOMPARE(dm()->Tbl_Analiz->rowCount(), 3);
        w.startDate()->setValue(QVariant());
        w.raporla();
        QCOMPARE(dm()->Tbl_Analiz->rowCount(), 3);
        QCOMPARE(w.ranTo(), QDate(2026, 4, 30));
        w.startDate()->setValue(QDate(2026, 2, 1));
        w.showView(kv::TFrm_Analiz::Customer);
        QCOMPARE(w.ranTo(), QDate(2026, 3, 31));
        QCOMPARE(dm()->Tbl_Analiz->rowCount(), 2); // 501 and 504 of one customer in one row, 502
        QCOMPARE(w.currentGrid()->groupFields(), (QStringList{u"UNVANI"_s, u"TEKLIF_SON_DURUM"_s, u"YIL"_s, u"AY"_s}));
        QVERIFY(w.currentGrid()->isGroupPanelVisible());
        QVERIFY(!w.grid(kv::TFrm_Analiz::Monthly)->dataset()); // only the shown view follows the data
    }

    // The profit rate of a group whose costs add up to 0 is empty, not a failed view; other
    // groups have profit × 100 ÷ cost.
    void zeroCostGroupHasNoRate()
    {
        Session s;
        kv::TFrm_Analiz w;
        runFebruaryToApril(w);
        w.showView(kv::TFrm_Analiz::Representative);
        QVERIFY(s.dialogs.records.isEmpty());
        kv::Dataset *ds = dm()->Tbl_Analiz;
        const auto rowWith = [ds](const QString &status) {
            for (int r = 0; r < ds->rowCount(); ++r)
                if (ds->valueAt(r, ds->fieldIndex(u"TEKLIF_SON_DURUM"_s)).toString() == status)
                    return r;
            return -1;
        };
        const int sent = rowWith(u"GÖNDERİLDİ"_s); // 505: a line without product, so no cost
        QVERIFY(sent >= 0);
        QCOMPARE(ds->valueAt(sent, ds->fieldIndex(u"CARI_GRUP"_s)).toString(), u"Kurumsal"_s);
        QCOMPARE(ds->valueAt(sent, ds->fieldIndex(u"MALIYET"_s)).toDouble(), 0.0);
        QCOMPARE(ds->valueAt(sent, ds->fieldIndex(u"KAR"_s)).toDouble(), 120.0);
        QVERIFY(ds->valueAt(sent, ds->fieldIndex(u"KAR_ORANI"_s)).isNull());
        QCOMPARE(w.currentGrid()->cellText(sent, u"KAR_ORANI"_s), QString());
        // 501 alone in its group (Sistem Yöneticisi's only one): 300 TL against a cost of 2 × 60.
        QVERIFY(ds->locate(u"SATIS_TEMSILCISI"_s, u"Sistem Yöneticisi"_s));
        QCOMPARE(ds->value(u"MALIYET"_s).toDouble(), 120.0);
        QCOMPARE(ds->value(u"KAR"_s).toDouble(), 180.0);
        QCOMPARE(ds->value(u"KAR_ORANI"_s).toDouble(), 150.0);
        QCOMPARE(w.currentGrid()->cellText(ds->currentRow(), u"KAR_ORANI"_s), u"150,00 "_s);
    }

    // The chart stacks each month's bars by status in the list's colours; its values are
    // the view's grouped sums, amounts of one currency at a time (line amounts by the
    // quotation's currency, never the product's). It follows the view and can be saved.
    void chartFollowsTheView()
    {
        Session s;
        kv::TFrm_Analiz w;
        runFebruaryToApril(w);
        kv::AnalysisChart *chart = w.chart();
        using Series = QList<QPair<QString, QList<double>>>;
        QCOMPARE(chart->months(), (QStringList{u"Şub 2026"_s, u"Mar 2026"_s, u"Nis 2026"_s}));
        QCOMPARE(chart->series(), (Series{{u"BEKLEMEDE"_s, {0, 2, 0}}, {u"GÖNDERİLDİ"_s, {0, 0, 1}},
                                          {u"KABUL EDİLDİ"_s, {0, 1, 0}}}));
        // What the chart draws is what it reports.
        auto *bars = qobject_cast<QStackedBarSeries *>(chart->chart()->series().value(0));
        QVERIFY(bars);
        QCOMPARE(bars->barSets().size(), 3);
        QCOMPARE(bars->barSets().at(0)->at(1), 2.0);
        QCOMPARE(bars->barSets().at(0)->color(), QColor(0xe0, 0xa0, 0x00));
        QCOMPARE(sumsOfGrid(w, u"TEKLIF_SAYISI"_s, QString()), chart->series());

        w.showView(kv::TFrm_Analiz::Totals);
        QCOMPARE(chart->measure(), kv::AnalysisChart::Measure::Count);
        chart->setMeasure(kv::AnalysisChart::Measure::Amount);
        QCOMPARE(chart->currencies(), (QStringList{u"EUR"_s, u"TL"_s, u"USD"_s}));
        for (const QString &currency : chart->currencies()) {
            chart->setCurrency(currency);
            QCOMPARE(sumsOfGrid(w, u"TUTAR"_s, currency), chart->series());
        }
        chart->setCurrency(u"TL"_s);
        QCOMPARE(chart->series(), (Series{{u"BEKLEMEDE"_s, {0, 408, 0}}}));
        QCOMPARE(chart->title(), u"Aylık Teklif Tutarı (TL)"_s);

        w.showView(kv::TFrm_Analiz::Product);
        QCOMPARE(chart->measure(), kv::AnalysisChart::Measure::Amount);
        QCOMPARE(chart->currency(), u"TL"_s);
        QCOMPARE(chart->series(), (Series{{u"BEKLEMEDE"_s, {0, 408, 0}}}));
        chart->setCurrency(u"USD"_s); // a TL product quoted in dollars counts in dollars
        QCOMPARE(chart->series(), (Series{{u"KABUL EDİLDİ"_s, {0, 18, 0}}}));
        QCOMPARE(sumsOfGrid(w, u"TUTAR"_s, u"USD"_s), chart->series());

        const QString png = s.fixture.programFolder() + u"/grafik.png"_s;
        s.dialogs.answers << png;
        w.chart()->findChild<QPushButton *>(u"Grafiği Kaydet"_s)->click();
        QCOMPARE(s.dialogs.last()->kind, u"save"_s);
        // The chart's name in the pictures folder is proposed.
        QVERIFY(!w.chart()->title().isEmpty());
        QCOMPARE(s.dialogs.last()->dir, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + u'/' +
                                            w.chart()->title() + u".png"_s);
        QImage saved(png);
        QVERIFY(!saved.isNull());
        QCOMPARE(saved.size(), w.chart()->view()->size() * w.chart()->view()->devicePixelRatio());
    }

    // Group headers of the analysis carry the group's count and its amounts per currency.
    void groupHeadersCarryTheSums()
    {
        Session s;
        kv::TFrm_Analiz w;
        runFebruaryToApril(w);
        w.showView(kv::TFrm_Analiz::Totals);
        const kv::ui::GridProxyModel *p = w.currentGrid()->proxyModel();
        QCOMPARE(p->data(p->index(0, 0), kv::ui::GroupTextRole).toString(),
                 u"Teklif Durumu: BEKLEMEDE   Teklif Sayısı: 2   Teklif Tutar: 408,00 TL"_s);
        QCOMPARE(p->groupLevel(1), 1);
        QCOMPARE(w.currentGrid()->groupPanel()->fields(), (QStringList{u"TEKLIF_SON_DURUM"_s, u"YIL"_s, u"AY"_s}));
    }

    // On the demo data the setup tool makes: the line report lists the lines of every current
    // quotation, and the analysis chart counts every current quotation of the last three
    // months. With KV_README_SCREENSHOTS naming a folder, both windows are written there as
    // the README's pictures.
    void demoDataAndScreenshots()
    {
        // A fixed day, so that the pictures are the same on every machine.
        kv::Clock::set(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        const auto restore = qScopeGuard([] { kv::Clock::set({}); });
        kvtest::TempFolder tmp;
        kv::DataFolderSetup setup;
        setup.dataFolder = tmp.file(u"veri"_s);
        setup.adminPassword = u"Demo-1234"_s;
        setup.demoData = true;
        const kv::DataFolderSetup::Result r = setup.run();
        kv::DbSettings db;
        db.dataFolder = setup.dataFolder;
        kv::Frm_DataModule_Firma->connectTo(db);
        kv::Frm_DataModule_Firma->Tbl_Kullanicilar->open();
        QVERIFY(kv::Frm_DataModule_Firma->Tbl_Kullanicilar->locate(u"KULLANICI_ADI"_s, u"yonetici"_s));
        kv::Frm_DataModule->connectTo(db, r.dataYol);
        dm()->Tbl_Tanimlar->open();
        dm()->Para_Ondalik();
        dm()->Miktar_Ondalik();
        const auto scalar = [](const QString &sql) {
            fb::Statement st(dm()->IBDatabase, dm()->IBTransaction, sql);
            st.open();
            return st.fetch() ? st.value(0).toInt() : -1;
        };
        const QString folder = qEnvironmentVariable("KV_README_SCREENSHOTS");
        {
            kv::TFrm_Raporlar w(ReportKind::QuotationLines);
            QTRY_VERIFY_WITH_TIMEOUT(!dm()->Tbl_Raporlar->isFetching(), 20000); // read in the background
            QCOMPARE(dm()->Tbl_Raporlar->rowCount(),
                     scalar(u"SELECT COUNT(*) FROM TEKLIF_SATIR L JOIN TEKLIF T ON T.ID = L.TEKLIF_ID "
                            "WHERE T.REVIZYON = 0"_s));
            if (!folder.isEmpty()) {
                w.setGeometry(0, 0, 1400, 720);
                w.show();
                QVERIFY(QTest::qWaitForWindowExposed(&w));
                QApplication::processEvents();
                QVERIFY(w.grab().save(folder + u"/rapor_teklif_satir.png"_s));
            }
        }
        {
            kv::TFrm_Analiz w;
            const QDate today = kv::Clock::today();
            w.startDate()->setValue(QDate(today.year(), today.month(), 1).addMonths(-2));
            w.endDate()->setValue(today);
            w.raporla();
            double charted = 0;
            for (const auto &[status, values] : w.chart()->series())
                for (const double v : values)
                    charted += v;
            QCOMPARE(int(charted), scalar(u"SELECT COUNT(*) FROM TEKLIF WHERE REVIZYON = 0 AND TARIH >= '%1'"_s.arg(
                                             w.startDate()->value().toDate().toString(Qt::ISODate))));
            if (!folder.isEmpty()) {
                w.showView(kv::TFrm_Analiz::Totals);
                w.chart()->setMeasure(kv::AnalysisChart::Measure::Amount);
                w.chart()->setCurrency(u"TL"_s);
                // The first status open down to its months, the others closed.
                kv::ui::GridProxyModel *p = w.currentGrid()->proxyModel();
                for (int r = p->rowCount() - 1; r > 0; --r)
                    if (p->groupLevel(r) == 0)
                        p->setGroupExpanded(r, false);
                w.resize(1400, 720);
                w.show();
                QVERIFY(QTest::qWaitForWindowExposed(&w));
                QApplication::processEvents();
                QVERIFY(w.grab().save(folder + u"/analiz.png"_s));
            }
        }
        kv::Frm_DataModule->disconnect();
        kv::Frm_DataModule_Firma->disconnect();
    }

private:
    // The analysis run over February to April 2026, every quotation of the fixture's dates.
    static void runFebruaryToApril(kv::TFrm_Analiz &w)
    {
        w.startDate()->setValue(QDate(2026, 2, 1));
        w.endDate()->setValue(QDate(2026, 4, 30));
        w.raporla();
    }

    // The chart's series computed from the rows the analysis grid shows: per status, the
    // sum of field in each month of the run (rows of currency only, when given).
    static QList<QPair<QString, QList<double>>> sumsOfGrid(kv::TFrm_Analiz &w, const QString &field,
                                                          const QString &currency)
    {
        kv::ui::DataGrid *g = w.currentGrid();
        kv::Dataset *ds = g->dataset();
        QList<QPair<QString, QList<double>>> out;
        const QStringList order = {u"BEKLEMEDE"_s, u"ONAYLANDI"_s, u"GÖNDERİLDİ"_s, u"ERTELENDİ"_s,
                                   u"KABUL EDİLDİ"_s, u"İPTAL EDİLDİ"_s};
        QHash<QString, QList<double>> byStatus;
        const int months = w.chart()->months().size();
        for (const int r : g->shownRecords()) {
            if (!currency.isEmpty() && ds->valueAt(r, ds->fieldIndex(u"PARA_BIRIMI"_s)).toString() != currency)
                continue;
            const QDate month(ds->valueAt(r, ds->fieldIndex(u"YIL"_s)).toInt(),
                              ds->valueAt(r, ds->fieldIndex(u"AY"_s)).toInt(), 1);
            const int i = (month.year() - w.ranFrom().year()) * 12 + month.month() - w.ranFrom().month();
            QList<double> &v = byStatus[ds->valueAt(r, ds->fieldIndex(u"TEKLIF_SON_DURUM"_s)).toString()];
            v.resize(months);
            v[i] += ds->valueAt(r, ds->fieldIndex(field)).toDouble();
        }
        for (const QString &status : order)
            if (byStatus.contains(status))
                out.append({status, byStatus.value(status)});
        return out;
    }
};

QTEST_MAIN(TestRaporlar)
#include "test_raporlar.moc"
