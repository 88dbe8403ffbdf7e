// The company database's computations, posted through the datasets as the
// editors post them. The figures are the worked examples of docs/hesaplamalar.md.

#include "TestSupport.h"

#include "data/datamodul.h"
#include "fb/Error.h"
#include "fb/Statement.h"

#include <QDate>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Amounts are stored unrounded and shown to the cent.
double cents(const QVariant &v) { return std::round(v.toDouble() * 100.0) / 100.0; }

// Gives each test a new company database with a small set of rates, products and customers, and a
// data module connected to it. The tests set input fields and post; the computed fields they then
// read are the results under test. The figures in the tests depend on the rows inserted here.
class Computations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = kvtest::makeCompanyDatabase(tmp.path());
        dm = std::make_unique<kv::TFrm_DataModule>();
        dm->connectToPath(kvtest::embedded(path));
        // The four rates differ, so a result shows which column was used.
        exec(u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS, DVSATIS, EFALIS, EFSATIS) VALUES "
             "(1, '2024-03-01', 'USD', 39.5, 40, 39.8, 40.2)"_s);
        // Dated after the quotations of 5 March, so a lookup that ignored the date would give 45
        // instead of 40.
        exec(u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS, DVSATIS) VALUES (2, '2024-03-10', 'USD', 44, 45)"_s);
        exec(u"INSERT INTO KUR (ID, TARIH, KOD, DVALIS, DVSATIS) VALUES (3, '2024-03-01', 'EUR', 49, 50)"_s);
        // The first product is priced in dollars and the second in lira, so both conversion
        // directions can be tested.
        exec(u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, BIRIM, KDV_ORANI, ISK_ORANI, SATIS_FIYAT, "
             "SATIS_FIYAT_DOVIZ, ALIS_FIYAT, ALIS_FIYAT_DOVIZ, BIRIM_AGIRLIK, ISCILIK_BIRIM_FIYAT) VALUES "
             "(1, 'LP-100', 'LED Projektör 100W', 'Adet', 20, 10, 100, 'USD', 75, 'USD', 2.5, 12.5)"_s);
        exec(u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, BIRIM, KDV_ORANI, SATIS_FIYAT, SATIS_FIYAT_DOVIZ, "
             "ALIS_FIYAT, ALIS_FIYAT_DOVIZ) VALUES (2, 'KB-1', 'Kablo Kanalı', 'Metre', 20, 1247.40, 'TL', 900.90, 'TL')"_s);
        // Setting 2 selects DVSATIS, which gives the dollar rate of 40 used in most figures below.
        exec(u"UPDATE TANIMLAR SET KUR_SEC = 2"_s);
        exec(u"INSERT INTO REHBER (ID, UNVANI) VALUES (1, 'Işık Elektrik')"_s);
        exec(u"INSERT INTO REHBER (ID, UNVANI) VALUES (2, 'Doğan Yapı')"_s);
        dm->IBTransaction.commitRetaining(); // other windows' transactions see the master data
        dm->Tbl_Teklif->open();
        dm->Tbl_Teklif_Satir->open();
    }

    // Uses the one shared scratch dataset, so each call replaces the statement before it.
    void exec(const QString &sql)
    {
        dm->Tbl_Tmp->setSql(sql);
        dm->Tbl_Tmp->execute();
    }

    kv::Dataset *header() { return dm->Tbl_Teklif; }
    kv::Dataset *lines() { return dm->Tbl_Teklif_Satir; }

    // A new quotation header, posted as "Teklif Ekle" posts it.
    qint64 newQuotation(const QString &currency, double rate, qint64 customer = 1)
    {
        header()->append();
        header()->setValue(u"TARIH"_s, QDate(2024, 3, 5));
        header()->setValue(u"PARA_BIRIMI"_s, currency);
        header()->setValue(u"UYGULANAN_KUR"_s, rate);
        header()->setValue(u"CARI_KART_ID"_s, customer);
        header()->setValue(u"ISLEM_TIPI"_s, 1);
        header()->post();
        return header()->value(u"ID"_s).toLongLong();
    }

    // A line as "Boş Teklif Satırı Ekle" and the product selector start it.
    void newLine()
    {
        lines()->append();
        lines()->setValue(u"TEKLIF_ID"_s, header()->value(u"ID"_s));
        lines()->setValue(u"TEKLIF_KUR"_s, header()->value(u"UYGULANAN_KUR"_s));
        lines()->setValue(u"TEKLIF_PARA_BIRIMI"_s, header()->value(u"PARA_BIRIMI"_s));
        lines()->setValue(u"TARIH"_s, header()->value(u"TARIH"_s));
        lines()->post();
    }

    // One field per post, so each computation starts from the stored result of the one before, as
    // when a user fills in cell after cell.
    void setLine(const QString &field, const QVariant &v)
    {
        lines()->setValue(field, v);
        lines()->post();
    }

    // The editors' document-discount sequence: ISLEM 1, post; then ISLEM 0, post.
    void spread(const std::function<void()> &change)
    {
        // The change goes into the same post that sets ISLEM to 1. Setting it back to 0 ends the
        // spreading, so later header posts leave the lines alone. The lines were changed in the
        // database, hence the requery.
        header()->edit();
        change();
        header()->setValue(u"ISLEM"_s, 1);
        header()->post();
        header()->setValue(u"ISLEM"_s, 0);
        header()->post();
        lines()->requery();
    }

    void expectRow(kv::Dataset *ds, const QList<QPair<const char *, double>> &expected)
    {
        for (const auto &[field, value] : expected) {
            const QVariant v = ds->value(QString::fromLatin1(field));
            // Checked apart from the value, because a null converts to 0 and would pass where 0 is
            // expected.
            EXPECT_FALSE(v.isNull()) << field;
            EXPECT_DOUBLE_EQ(cents(v), value) << field << " = " << v.toDouble();
        }
    }

    kvtest::TempFolder tmp;
    QString path;
    std::unique_ptr<kv::TFrm_DataModule> dm;
};

TEST_F(Computations, WorkedExampleOfOneLine)
{
    newQuotation(u"EUR"_s, 50);
    newLine();
    // Neither field was set on the line: the number is given to it and the customer comes from the
    // header.
    EXPECT_EQ(lines()->value(u"SIRA"_s).toInt(), 1);
    EXPECT_EQ(lines()->value(u"CARI_KART_ID"_s).toInt(), 1);

    // Setting the product fills the line from its card. 100 USD at 40 is 4000 TL, which at 50 TL
    // per euro is 80 EUR; the cost of 75 USD becomes 60 EUR the same way.
    lines()->setValue(u"STOK_KART_ID"_s, 1);
    lines()->setValue(u"MIKTAR"_s, 3.0);
    lines()->post();
    // The product's data, with the rate of the line's date and the chosen rate column.
    EXPECT_EQ(lines()->value(u"STOK_KODU"_s).toString(), u"LP-100"_s);
    EXPECT_EQ(lines()->value(u"STOK_ADI"_s).toString(), u"LED Projektör 100W"_s);
    EXPECT_EQ(lines()->value(u"BIRIM"_s).toString(), u"Adet"_s);
    EXPECT_EQ(lines()->value(u"PARA_BIRIMI"_s).toString(), u"USD"_s);
    expectRow(lines(), {{"STOK_FIYAT", 100}, {"KUR", 40}, {"TEKLIF_STOK_FIYAT", 80}, {"BIRIM_FIYAT", 80},
                        {"KDV_ORANI", 20}, {"ISK_1", 10}, {"MALIYET_FIYAT", 60}, {"BIRIM_AGIRLIK", 2.5},
                        {"ISCILIK_BIRIM_FIYAT", 12.5}});

    // The profit rate is added to the converted list price, not to the cost: 80 with 25 % gives a
    // unit price of 100.
    setLine(u"KAR_ORANI"_s, 25.0);
    setLine(u"ISK_2"_s, 5.0);
    setLine(u"ISK_3"_s, 2.0);
    setLine(u"SATIR_ISK"_s, 1.37);
    setLine(u"MALIYET_ISK_ORAN"_s, 10.0);
    // The fourth discount is not typed on the line. It arrives from the header's 4 % through the
    // spread.
    spread([&] { header()->setValue(u"DIP_ISKONTO_ORANI"_s, 4.0); });

    // The discounts follow one another: 300 less 10 % is 270, less 5 % is 256.50, less 2 % is
    // 251.37, less the fixed 1.37 is 250, less 4 % is 240. VAT of 20 % adds 48, giving 288. The
    // cost of 60 less 10 % is 54, so 162 for three, and the profit is 240 - 162 = 78, or 26 each.
    expectRow(lines(), {{"BIRIM_FIYAT", 100},   {"TUTAR", 300},          {"ISK1_TUTAR", 30},
                        {"ISK2_TUTAR", 13.5},   {"ISK3_TUTAR", 5.13},    {"ISK_4", 4},
                        {"ISK4_TUTAR", 10},     {"ISK_TUTAR", 60},       {"KDV_MATRAH", 240},
                        {"KDV_TUTAR", 48},      {"SATIR_TOPLAM", 288},   {"TOPLAM_AGIRLIK", 7.5},
                        {"MALIYET_NET_FIYAT", 54}, {"MALIYET_TUTAR", 162}, {"TOPLAM_KAR", 78},
                        {"BIRIM_KAR", 26},      {"ISCILIK_TUTAR", 37.5}});

    // The extra costs join the product cost: 162 + 20 + 10 + 8 = 200. The net 240 leaves a profit
    // of 40, which is 20 % of the cost.
    header()->setValue(u"M_NAKLIYE"_s, 20.0);
    header()->setValue(u"M_GENEL_GIDER"_s, 10.0);
    header()->setValue(u"M_ISCILIK"_s, 8.0);
    header()->post();
    expectRow(header(), {{"TOPLAM", 300}, {"ISKONTO_TOPLAM", 60}, {"KDV_TOPLAM", 48}, {"GENEL_TOPLAM", 288},
                         {"DIP_ISKONTO", 10}, {"M_URUN_TOPLAM", 162}, {"M_TOPLAM", 200}, {"TEKLIF_KAR", 40},
                         {"TEKLIF_KAR_ORANI", 20}});

    // Typing the unit price gives the profit rate back.
    setLine(u"BIRIM_FIYAT"_s, 90.0);
    expectRow(lines(), {{"KAR_ORANI", 12.5}, {"TUTAR", 270}});
}

TEST_F(Computations, RateColumnFollowsTheSetting)
{
    struct Case
    {
        int kurSec;
        bool banknoteGiven;
        double rate;
    };
    // Settings 1 to 4 pick DVALIS, DVSATIS, EFALIS and EFSATIS in that order. An empty EFSATIS
    // falls back to DVSATIS, and so does setting 0, so both give 40.
    for (const Case &c : {Case{1, true, 39.5}, Case{2, true, 40}, Case{3, true, 39.8}, Case{4, true, 40.2},
                          Case{4, false, 40}, Case{0, true, 40}}) {
        // Setting and rate must be in place before the product is posted, because that post looks
        // up the rate and stores it in the line.
        exec(u"UPDATE TANIMLAR SET KUR_SEC = %1"_s.arg(c.kurSec));
        exec(c.banknoteGiven ? u"UPDATE KUR SET EFSATIS = 40.2 WHERE ID = 1"_s
                             : u"UPDATE KUR SET EFSATIS = NULL WHERE ID = 1"_s);
        // A new quotation for each case keeps a rate stored by an earlier case out of the result.
        newQuotation(u"TL"_s, 1);
        newLine();
        setLine(u"STOK_KART_ID"_s, 1);
        EXPECT_DOUBLE_EQ(lines()->value(u"KUR"_s).toDouble(), c.rate) << "KUR_SEC " << c.kurSec;
        // In a lira quotation the product price is converted at the line's rate.
        EXPECT_DOUBLE_EQ(lines()->value(u"TEKLIF_STOK_FIYAT"_s).toDouble(), 100 * c.rate);
    }
}

TEST_F(Computations, DocumentDiscountAndRoundingSpreadWhileIslemIsOne)
{
    newQuotation(u"TL"_s, 1);
    // Different VAT rates make the order of the steps visible: 600 with 20 % is 720 and 400 with
    // 10 % is 440, together 1160.
    for (const auto &[qty, vat] : {std::pair{6.0, 20.0}, std::pair{4.0, 10.0}}) {
        newLine();
        lines()->setValue(u"MIKTAR"_s, qty);
        lines()->setValue(u"BIRIM_FIYAT"_s, 100.0);
        lines()->setValue(u"KDV_ORANI"_s, vat);
        lines()->post();
    }
    expectRow(header(), {{"TOPLAM", 1000}, {"GENEL_TOPLAM", 1160}});

    // Without ISLEM nothing is spread.
    header()->setValue(u"DIP_ISKONTO_ORANI"_s, 5.0);
    header()->setValue(u"YUVARLA"_s, 2.0);
    header()->post();
    lines()->requery();
    // The header keeps the 5 % and the 2, but the lines have not taken them up, so the total is
    // still 1160.
    EXPECT_DOUBLE_EQ(lines()->value(u"ISK_4"_s).toDouble(), 0);
    expectRow(header(), {{"GENEL_TOPLAM", 1160}});

    // Nothing new is set: the values posted before are now spread. The 5 % leaves 570 and 380,
    // with VAT 684 and 418, together 1102. YUVARLA takes 2 off, and every line is scaled by 1100 /
    // 1102 to reach 1100.
    spread([] {});
    expectRow(header(), {{"DIP_ISKONTO", 50}, {"DIP_ISKONTO_ORANI", 5}, {"TOPLAM", 1000}, {"ISKONTO_TOPLAM", 51.72},
                         {"KDV_TOPLAM", 151.72}, {"GENEL_TOPLAM", 1100}});
    EXPECT_NEAR(header()->value(u"GENEL_TOPLAM"_s).toDouble(), 1100.0, 1e-9); // exactly, not only to the cent
    lines()->first();
    // The rounding is folded into the line's fourth discount. What remains is 95 % × 1100 / 1102,
    // so the discount is 5 + 95 × 2 / 1102, that is 5 + 190 / 1102.
    EXPECT_NEAR(lines()->value(u"ISK_4"_s).toDouble(), 5 + 190.0 / 1102.0, 1e-12);
    // 570 × 1100 / 1102 is 568.97, so the discount on 600 is 31.03; with 20 % VAT the line comes
    // to 682.76.
    expectRow(lines(), {{"ISK4_TUTAR", 31.03}, {"KDV_MATRAH", 568.97}, {"KDV_TUTAR", 113.79},
                        {"SATIR_TOPLAM", 682.76}});
    lines()->next();
    // The second line is scaled alike: 380 becomes 379.31, and 418 with VAT becomes 417.24. The
    // two lines add up to 1100.
    expectRow(lines(), {{"ISK4_TUTAR", 20.69}, {"KDV_MATRAH", 379.31}, {"KDV_TUTAR", 37.93},
                        {"SATIR_TOPLAM", 417.24}});

    // The amount instead of the rate: the rate follows.
    spread([&] { header()->setValue(u"DIP_ISKONTO"_s, 100.0); });
    expectRow(header(), {{"DIP_ISKONTO_ORANI", 10}, {"DIP_ISKONTO", 100}, {"GENEL_TOPLAM", 1042}});

    // A line added afterwards takes the document's discount rate; rounding waits for the next spread.
    newLine();
    setLine(u"MIKTAR"_s, 1.0);
    setLine(u"BIRIM_FIYAT"_s, 50.0);
    // Exactly 10, without a share of the rounding: 50 less 10 % is 45. The line has no VAT, so the
    // total grows from 1042 to 1087.
    EXPECT_DOUBLE_EQ(lines()->value(u"ISK_4"_s).toDouble(), 10);
    expectRow(lines(), {{"KDV_MATRAH", 45}, {"SATIR_TOPLAM", 45}});
    expectRow(header(), {{"GENEL_TOPLAM", 1087}});
}

TEST_F(Computations, HeaderTotalsFollowAddedChangedAndDeletedLines)
{
    newQuotation(u"TL"_s, 1);
    // toplam is the sum before discounts and VAT, genel the sum after both.
    struct Step
    {
        std::function<void()> act;
        double toplam, genel;
    };
    // Each step builds on the one before. 2 × 10 with 20 % VAT is 24; a line of 5 without VAT
    // makes 29; three pieces make 36 + 5 = 41. The 50 % discount leaves toplam at 35 but lowers
    // genel to 18 + 5 = 23. Removing the last line leaves 18, and removing the other leaves zero.
    const QList<Step> steps = {
        {[&] { newLine(); setLine(u"MIKTAR"_s, 2.0); setLine(u"BIRIM_FIYAT"_s, 10.0); setLine(u"KDV_ORANI"_s, 20.0); },
         20, 24},
        {[&] { newLine(); setLine(u"MIKTAR"_s, 1.0); setLine(u"BIRIM_FIYAT"_s, 5.0); }, 25, 29},
        {[&] { lines()->first(); setLine(u"MIKTAR"_s, 3.0); }, 35, 41},
        {[&] { lines()->first(); setLine(u"ISK_1"_s, 50.0); }, 35, 23},
        {[&] { lines()->last(); lines()->remove(); }, 30, 18},
        {[&] { lines()->first(); lines()->remove(); }, 0, 0},
    };
    int n = 0;
    for (const Step &s : steps) {
        s.act();
        ++n;
        // Read without a refresh or requery, so the header row held in memory must already have
        // the new totals after a line is posted or removed.
        EXPECT_DOUBLE_EQ(cents(header()->value(u"TOPLAM"_s)), s.toplam) << "step " << n;
        EXPECT_DOUBLE_EQ(cents(header()->value(u"GENEL_TOPLAM"_s)), s.genel) << "step " << n;
        EXPECT_FALSE(header()->value(u"KDV_TOPLAM"_s).isNull());
    }
}

TEST_F(Computations, BadInputGivesDefinedResults)
{
    // A document without lines has zero totals, not NULL.
    newQuotation(u"USD"_s, 0);
    for (const char *f : {"TOPLAM", "ISKONTO_TOPLAM", "KDV_TOPLAM", "GENEL_TOPLAM", "TEKLIF_KAR",
                          "TEKLIF_KAR_ORANI", "M_URUN_TOPLAM", "M_TOPLAM"}) {
        // The null check stands apart because a null also converts to 0.
        EXPECT_FALSE(header()->value(QString::fromLatin1(f)).isNull()) << f;
        EXPECT_EQ(header()->value(QString::fromLatin1(f)).toDouble(), 0) << f;
    }
    // A line without quantity, price or rate; the document rate is zero.
    newLine();
    for (const char *f : {"TUTAR", "ISK_TUTAR", "KDV_MATRAH", "KDV_TUTAR", "SATIR_TOPLAM", "TEKLIF_STOK_FIYAT",
                          "BIRIM_KAR", "TOPLAM_KAR", "MALIYET_TUTAR", "TOPLAM_AGIRLIK", "ISCILIK_TUTAR"}) {
        EXPECT_FALSE(lines()->value(QString::fromLatin1(f)).isNull()) << f;
        EXPECT_EQ(lines()->value(QString::fromLatin1(f)).toDouble(), 0) << f;
    }
    // A currency without any rate row: no rate is invented, and a price in it is not
    // converted 1:1 but refused.
    setLine(u"PARA_BIRIMI"_s, u"GBP"_s);
    EXPECT_TRUE(lines()->value(u"KUR"_s).isNull());
    lines()->setValue(u"STOK_FIYAT"_s, 7.0);
    EXPECT_THROW(lines()->post(), fb::Error);
    // The refused edit is still pending. It is dropped and the row read again, to prove that the
    // stored price stayed empty.
    lines()->cancel();
    lines()->refreshRow();
    EXPECT_TRUE(lines()->value(u"STOK_FIYAT"_s).isNull());
    // Zero quantity divides nothing by zero.
    setLine(u"MIKTAR"_s, 0.0);
    EXPECT_DOUBLE_EQ(lines()->value(u"BIRIM_KAR"_s).toDouble(), 0);
    // Spreading over a document whose lines sum to zero.
    spread([&] { header()->setValue(u"DIP_ISKONTO"_s, 5.0); });
    EXPECT_EQ(header()->value(u"DIP_ISKONTO_ORANI"_s).toDouble(), 0);
    EXPECT_EQ(header()->value(u"GENEL_TOPLAM"_s).toDouble(), 0);
}

TEST_F(Computations, LinesFollowTheHeadersCustomer)
{
    newQuotation(u"TL"_s, 1, 1);
    newLine();
    newLine();
    // The lines are not touched here. They change in the database when the header is posted, and
    // the requery brings that in.
    header()->setValue(u"CARI_KART_ID"_s, 2);
    header()->post();
    lines()->requery();
    for (int r = 0; r < lines()->rowCount(); ++r)
        EXPECT_EQ(lines()->valueAt(r, lines()->fieldIndex(u"CARI_KART_ID"_s)).toInt(), 2);
    // The customer change must leave the numbering as it was.
    EXPECT_EQ(lines()->valueAt(1, lines()->fieldIndex(u"SIRA"_s)).toInt(), 2);
}

TEST_F(Computations, OptionAmountAndCallProducts)
{
    const qint64 id = newQuotation(u"TL"_s, 1);
    kv::Dataset *opt = dm->Tbl_Teklif_Opsiyon;
    opt->open();
    opt->append();
    opt->setValue(u"TEKLIF_ID"_s, id);
    opt->setValue(u"STOK_KART_ID"_s, 1);
    opt->setValue(u"MIKTAR"_s, 2.0);
    // A typed price comes before the product's own: 2 × 12.25 is 24.50, and with three pieces
    // 36.75. The name still comes from the product.
    opt->setValue(u"BIRIM_FIYAT"_s, 12.25);
    opt->post();
    EXPECT_DOUBLE_EQ(opt->value(u"TUTAR"_s).toDouble(), 24.5);
    EXPECT_EQ(opt->value(u"STOK_ADI"_s).toString(), u"LED Projektör 100W"_s);
    opt->setValue(u"MIKTAR"_s, 3.0);
    opt->post();
    EXPECT_DOUBLE_EQ(opt->value(u"TUTAR"_s).toDouble(), 36.75);
    // Without a typed price the product's own price and currency.
    opt->append();
    // Posted without a product first, so that the second post shows what setting the product fills
    // in.
    opt->setValue(u"TEKLIF_ID"_s, id);
    opt->setValue(u"MIKTAR"_s, 2.0);
    opt->post();
    opt->setValue(u"STOK_KART_ID"_s, 1);
    opt->post();
    // The price stays in dollars although the quotation is in lira: an option keeps the product's
    // currency, and 2 × 100 is 200.
    EXPECT_DOUBLE_EQ(opt->value(u"BIRIM_FIYAT"_s).toDouble(), 100);
    EXPECT_EQ(opt->value(u"PARA_BIRIMI"_s).toString(), u"USD"_s);
    EXPECT_DOUBLE_EQ(opt->value(u"TUTAR"_s).toDouble(), 200);

    kv::Dataset *call = dm->Tbl_Cagri;
    call->open();
    call->append();
    call->post();
    kv::Dataset *products = dm->Tbl_Cagri_Urun;
    products->open();
    products->append();
    // The call was posted before this because its ID is needed here.
    products->setValue(u"CAGRI_ID"_s, call->value(u"ID"_s));
    products->setValue(u"STOK_KART_ID"_s, 1);
    products->post();
    EXPECT_EQ(products->value(u"STOK_KODU"_s).toString(), u"LP-100"_s);
    EXPECT_EQ(products->value(u"BIRIM"_s).toString(), u"Adet"_s);
}

// Follows one order with two lines through part delivery, full delivery, refusals, a removed
// delivery and changed quantities. Every stage starts from the state the one before it left.
TEST_F(Computations, DeliveriesSetQuantitiesAndStates)
{
    kv::Dataset *order = dm->Tbl_Siparis;
    kv::Dataset *olines = dm->Tbl_Siparis_Satir;
    kv::Dataset *deliveries = dm->Tbl_Siparis_Teslimat;
    order->open();
    order->append();
    order->setValue(u"PARA_BIRIMI"_s, u"TL"_s);
    order->setValue(u"UYGULANAN_KUR"_s, 1.0);
    order->post();
    EXPECT_EQ(order->value(u"STATU"_s).toString(), u"1"_s);
    olines->open();
    // 10 × 3 and 2 × 3 make the total of 36. The second line stays open for a while, to show that
    // the order waits for all of its lines.
    for (double qty : {10.0, 2.0}) {
        olines->append();
        olines->setValue(u"SIPARIS_ID"_s, order->value(u"ID"_s));
        olines->setValue(u"SIPARIS_PARA_BIRIMI"_s, u"TL"_s);
        olines->setValue(u"SIPARIS_KUR"_s, 1.0);
        olines->setValue(u"MIKTAR"_s, qty);
        olines->setValue(u"BIRIM_FIYAT"_s, 3.0);
        olines->post();
    }
    EXPECT_DOUBLE_EQ(order->value(u"TOPLAM"_s).toDouble(), 36);
    // Kept by ID, because deliver() reads the lines again and the current row may change.
    const QVariant first = olines->valueAt(0, olines->fieldIndex(u"ID"_s));
    const QVariant second = olines->valueAt(1, olines->fieldIndex(u"ID"_s));
    deliveries->open();
    // A delivery changes its line and order in the database, so both are read again. When the post
    // throws, those two steps are skipped, and the caller must cancel the pending row itself.
    auto deliver = [&](const QVariant &line, double qty) {
        deliveries->append();
        deliveries->setValue(u"SIPARIS_ID"_s, order->value(u"ID"_s));
        deliveries->setValue(u"SIPARIS_SATIR_ID"_s, line);
        deliveries->setValue(u"MIKTAR"_s, qty);
        deliveries->post();
        order->refreshRow();
        olines->requery();
    };
    // Delivered and waiting quantity of the first line, then the state of that line and of the
    // order. State 1 is open and 2 is closed.
    struct Expect
    {
        double teslim, bekleyen;
        const char *satir, *siparis;
    };
    auto check = [&](const Expect &e, const char *what) {
        // Looks at the first line whichever line was delivered last, and leaves it current. A
        // failed ASSERT ends this lambda, not the test.
        ASSERT_TRUE(olines->locate(u"ID"_s, first));
        EXPECT_DOUBLE_EQ(olines->value(u"TESLIM_MIKTARI"_s).toDouble(), e.teslim) << what;
        EXPECT_DOUBLE_EQ(olines->value(u"BEKLEYEN_MIKTAR"_s).toDouble(), e.bekleyen) << what;
        EXPECT_EQ(olines->value(u"STATU"_s).toString(), QString::fromLatin1(e.satir)) << what;
        EXPECT_EQ(order->value(u"STATU"_s).toString(), QString::fromLatin1(e.siparis)) << what;
    };
    deliver(first, 4);
    check({4, 6, "1", "1"}, "part delivered");
    // 4 + 6 is all of the 10, so the line closes, but the other line keeps the order open.
    deliver(first, 6);
    check({10, 0, "2", "1"}, "line delivered, other line open");
    // More than the line waits for is refused, naming the line and its quantities.
    try {
        deliver(first, 1);
        ADD_FAILURE() << "an over-delivery was taken";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.message(), u"Sipariş edilenden fazlası teslim edilemez: 1. satır için sipariş edilen 10, "
                               "daha önce teslim edilen 10, bu teslimat 1."_s);
    }
    // Drops the refused delivery, then reads order and lines again, since deliver() did not get
    // that far. Its quantities must be as before.
    deliveries->cancel();
    order->refreshRow();
    olines->requery();
    check({10, 0, "2", "1"}, "over-delivery refused");
    try {
        // 2.5 exceeds the 2 ordered on the other line. The message must write it with a decimal
        // comma.
        deliver(second, 2.5);
        ADD_FAILURE() << "an over-delivery was taken";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.message().contains(u"2. satır"_s)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"bu teslimat 2,5."_s)) << e.message().toStdString();
    }
    deliveries->cancel();
    deliver(second, 2);
    check({10, 0, "2", "2"}, "every line delivered");
    // The first delivery is the one of 4, so 6 stay delivered and 4 wait again. That opens the
    // line and with it the order.
    ASSERT_TRUE(deliveries->first());
    deliveries->remove();
    order->refreshRow();
    olines->requery();
    check({6, 4, "1", "1"}, "a delivery removed");
    // A changed quantity re-opens or closes the line by itself.
    ASSERT_TRUE(olines->locate(u"ID"_s, first));
    // Lowering the order from 10 to the 6 delivered leaves nothing to wait for. Both states follow
    // from this post without a new delivery.
    olines->setValue(u"MIKTAR"_s, 6.0);
    olines->post();
    check({6, 0, "2", "2"}, "quantity lowered to what was delivered");

    // A line of no quantity waits for nothing: it and its order count as closed.
    olines->append();
    olines->setValue(u"SIPARIS_ID"_s, order->value(u"ID"_s));
    olines->setValue(u"MIKTAR"_s, 0.0);
    olines->post();
    order->refreshRow();
    EXPECT_EQ(olines->value(u"STATU"_s).toString(), u"2"_s);
    // A new line would open the order again if it waited for anything, so the order must stay at
    // 2.
    EXPECT_EQ(order->value(u"STATU"_s).toString(), u"2"_s);
}

TEST_F(Computations, NewOrderIsDatedTodayAndWaiting)
{
    kv::Dataset *order = dm->Tbl_Siparis;
    order->open();
    // Nothing is set before the post, so all values read below are defaults.
    order->append();
    order->post();
    // Today is asked of the database, whose clock and time zone are behind the order's date, and
    // not of this process.
    fb::Statement today(dm->IBDatabase, dm->IBTransaction, u"SELECT CURRENT_DATE FROM RDB$DATABASE"_s);
    today.executeSingleton();
    EXPECT_EQ(order->value(u"TARIH"_s).toDate(), today.value(0).toDate());
    EXPECT_EQ(order->value(u"KAPANDI"_s).toString(), u"1"_s);
    EXPECT_EQ(order->value(u"STATU"_s).toString(), u"1"_s);
}

// The two document kinds share one price rule; each case runs on both.
struct DocKind
{
    const char *name;
    kv::Dataset *kv::TFrm_DataModule::*header;
    kv::Dataset *kv::TFrm_DataModule::*lines;
    QString docField, rateField, currencyField, listPriceField;
    bool keepsCost;
};

// Built at the first call and kept until the program ends, so the reference stays valid.
const QList<DocKind> &docKinds()
{
    static const QList<DocKind> kinds = {
        {"quotation", &kv::TFrm_DataModule::Tbl_Teklif, &kv::TFrm_DataModule::Tbl_Teklif_Satir, u"TEKLIF_ID"_s,
         u"TEKLIF_KUR"_s, u"TEKLIF_PARA_BIRIMI"_s, u"TEKLIF_STOK_FIYAT"_s, true},
        {"order", &kv::TFrm_DataModule::Tbl_Siparis, &kv::TFrm_DataModule::Tbl_Siparis_Satir, u"SIPARIS_ID"_s,
         u"SIPARIS_KUR"_s, u"SIPARIS_PARA_BIRIMI"_s, u"SIPARIS_STOK_FIYAT"_s, false},
    };
    return kinds;
}

// Adds helpers that take the document kind, so a test can run the same steps on quotations and
// orders. It inherits the rates and products of Computations.
class DocumentMoney : public Computations
{
protected:
    // unique_ptr has no ->* operator, so the module is dereferenced first.
    kv::Dataset *h(const DocKind &k) { return (*dm).*k.header; }
    kv::Dataset *l(const DocKind &k) { return (*dm).*k.lines; }

    // A header as a new document starts: currency given, rate left to the database
    // unless one is given.
    void newDoc(const DocKind &k, const QString &currency, const QVariant &rate = {},
                const QDate &date = QDate(2024, 3, 5))
    {
        h(k)->open();
        l(k)->open();
        h(k)->append();
        h(k)->setValue(u"TARIH"_s, date);
        h(k)->setValue(u"PARA_BIRIMI"_s, currency);
        // An invalid rate leaves the field untouched, which is what makes the database look one
        // up.
        if (rate.isValid())
            h(k)->setValue(u"UYGULANAN_KUR"_s, rate);
        h(k)->setValue(u"CARI_KART_ID"_s, 1);
        h(k)->post();
    }

    void addLine(const DocKind &k, const QVariant &product)
    {
        l(k)->append();
        l(k)->setValue(k.docField, h(k)->value(u"ID"_s));
        l(k)->setValue(k.rateField, h(k)->value(u"UYGULANAN_KUR"_s));
        l(k)->setValue(k.currencyField, h(k)->value(u"PARA_BIRIMI"_s));
        l(k)->setValue(u"TARIH"_s, h(k)->value(u"TARIH"_s));
        l(k)->setValue(u"MIKTAR"_s, 1.0);
        // The line is posted with its document data before the product is set, so the product's
        // prices meet a known rate and currency. An invalid product leaves a free line of quantity
        // 1.
        l(k)->post();
        if (product.isValid()) {
            l(k)->setValue(u"STOK_KART_ID"_s, product);
            l(k)->post();
        }
    }

    // The header's rate or currency changed, then every line told, as the editors do.
    void changeHeader(const DocKind &k, const QString &field, const QVariant &v)
    {
        h(k)->edit();
        h(k)->setValue(field, v);
        h(k)->post();
        for (int r = 0; r < l(k)->rowCount(); ++r) {
            l(k)->setCurrentRow(r);
            l(k)->edit();
            // Taken from the header after its post, because the database may have set a rate of
            // its own for the new currency. Both fields go into one post per line, so a price is
            // converted once, from the old pair to the new. The last line stays current
            // afterwards.
            l(k)->setValue(k.currencyField, h(k)->value(u"PARA_BIRIMI"_s));
            l(k)->setValue(k.rateField, h(k)->value(u"UYGULANAN_KUR"_s));
            l(k)->post();
        }
    }

    void setLineOf(const DocKind &k, const QString &field, const QVariant &v)
    {
        l(k)->setValue(field, v);
        l(k)->post();
    }

    // Not rounded, unlike expectRow(). A null reads as 0, so tests that expect a missing rate also
    // check isNull().
    double raw(kv::Dataset *ds, const QString &field) { return ds->value(field).toDouble(); }
};

TEST_F(DocumentMoney, TypedPriceAndCostFollowRateAndCurrencyChanges)
{
    for (const DocKind &k : docKinds()) {
        SCOPED_TRACE(k.name);
        newDoc(k, u"EUR"_s, 50.0);
        addLine(k, 2); // 1.247,40 TL, bought at 900,90 TL
        // 1247.40 TL at 50 is 24.948 EUR and the cost of 900.90 TL is 18.018 EUR, which leaves
        // 6.93 profit per piece.
        EXPECT_NEAR(raw(l(k), k.listPriceField), 24.948, 1e-9);
        EXPECT_NEAR(raw(l(k), u"BIRIM_FIYAT"_s), 24.948, 1e-9);
        if (k.keepsCost) {
            EXPECT_NEAR(raw(l(k), u"MALIYET_FIYAT"_s), 18.018, 1e-9);
            EXPECT_NEAR(raw(l(k), u"BIRIM_KAR"_s), 6.93, 1e-9);
        }
        // A typed price far from the list price shows whether later changes convert what was typed
        // or start again from the product.
        setLineOf(k, u"BIRIM_FIYAT"_s, 4000.0);
        EXPECT_NEAR(raw(l(k), u"BIRIM_FIYAT"_s), 4000, 1e-9);

        struct Step
        {
            const char *what;
            QString field;
            QVariant value;
            double listPrice, price, cost, rate;
        };
        // The lira value is kept: 4000 × 50 is 200000 TL, so 5000 at a rate of 40. The same rate
        // again must not convert twice. In lira the price is 200000, and the dollar rate of 40
        // brings it back to 5000. List price and cost come from the product: 1247.40 / 40 is
        // 31.185 and 900.90 / 40 is 22.5225.
        const QList<Step> steps = {
            {"rate 50 -> 40", u"UYGULANAN_KUR"_s, 40.0, 31.185, 5000, 22.5225, 40},
            {"rate typed again", u"UYGULANAN_KUR"_s, 40.0, 31.185, 5000, 22.5225, 40},
            {"currency EUR -> TL", u"PARA_BIRIMI"_s, u"TL"_s, 1247.40, 200000, 900.90, 1},
            {"currency TL -> USD, its rate looked up", u"PARA_BIRIMI"_s, u"USD"_s, 31.185, 5000, 22.5225, 40},
        };
        for (const Step &st : steps) {
            SCOPED_TRACE(st.what);
            changeHeader(k, st.field, st.value);
            EXPECT_NEAR(raw(h(k), u"UYGULANAN_KUR"_s), st.rate, 1e-9);
            // changeHeader() may leave another line current, so the line is chosen before reading.
            l(k)->first();
            EXPECT_NEAR(raw(l(k), k.listPriceField), st.listPrice, 1e-9);
            EXPECT_NEAR(raw(l(k), u"BIRIM_FIYAT"_s), st.price, 1e-6);
            // With a quantity of 1 and no discount the amount equals the price.
            EXPECT_NEAR(raw(l(k), u"TUTAR"_s), st.price, 1e-6);
            if (k.keepsCost) {
                EXPECT_NEAR(raw(l(k), u"MALIYET_FIYAT"_s), st.cost, 1e-9);
                EXPECT_NEAR(raw(l(k), u"BIRIM_KAR"_s), st.price - st.cost, 1e-6);
            }
        }
        // The line posts have changed the totals in the database, so the header is read again.
        h(k)->refreshRow();
        EXPECT_NEAR(raw(h(k), u"TOPLAM"_s), 5000, 1e-6);
        if (k.keepsCost)
            EXPECT_NEAR(raw(h(k), u"TEKLIF_KAR"_s), 5000 - 22.5225, 1e-6);

        // A product in the document's own currency keeps its price through a rate change.
        changeHeader(k, u"PARA_BIRIMI"_s, u"EUR"_s); // 50 again
        // 100 USD is 4000 TL, and at the euro rate of 50 that is 80.
        addLine(k, 1);                               // 100 USD at 40
        EXPECT_NEAR(raw(l(k), u"BIRIM_FIYAT"_s), 80, 1e-9);
        // At a document rate of 40, the 4000 TL give 100.
        changeHeader(k, u"UYGULANAN_KUR"_s, 40.0);
        l(k)->last();
        EXPECT_NEAR(raw(l(k), u"BIRIM_FIYAT"_s), 100, 1e-9);
        changeHeader(k, u"PARA_BIRIMI"_s, u"USD"_s);
        l(k)->last();
        EXPECT_NEAR(raw(l(k), u"BIRIM_FIYAT"_s), 100, 1e-9);
        // Product and document are now both in dollars. Converting through lira would turn 100
        // into 100 × 40 / 45 = 88.89, so the price must be left alone.
        changeHeader(k, u"UYGULANAN_KUR"_s, 45.0);
        l(k)->last();
        EXPECT_NEAR(raw(l(k), u"BIRIM_FIYAT"_s), 100, 1e-9);
    }
}

TEST_F(DocumentMoney, DocumentRateComesFromTheRateTable)
{
    struct Case
    {
        const char *what;
        QString currency;
        QDate date;
        QVariant given;
        QVariant expected;
    };
    // The newest rate on or before the document's date counts: 5 March is before the dollar row of
    // 10 March and gives 40, 12 March gives 45. The 7 typed for lira is replaced by 1, and a
    // currency without rows gets null.
    const QList<Case> cases = {
        {"EUR on its date", u"EUR"_s, QDate(2024, 3, 5), {}, 50.0},
        {"USD before the newer rate", u"USD"_s, QDate(2024, 3, 5), {}, 40.0},
        {"USD after the newer rate", u"USD"_s, QDate(2024, 3, 12), {}, 45.0},
        {"a typed rate is kept", u"USD"_s, QDate(2024, 3, 12), 41.5, 41.5},
        {"the lira is 1", u"TL"_s, QDate(2024, 3, 5), 7.0, 1.0},
        {"no rate known", u"GBP"_s, QDate(2024, 3, 5), {}, QVariant()},
    };
    for (const DocKind &k : docKinds())
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(k.name) + ": " + c.what);
            newDoc(k, c.currency, c.given, c.date);
            // Compared for null first, because an unknown rate and a rate of 0 look alike as
            // numbers.
            EXPECT_EQ(h(k)->value(u"UYGULANAN_KUR"_s).isNull(), c.expected.isNull());
            EXPECT_DOUBLE_EQ(raw(h(k), u"UYGULANAN_KUR"_s), c.expected.toDouble());
        }

    // A changed currency takes its own rate, not the one before it.
    for (const DocKind &k : docKinds()) {
        SCOPED_TRACE(k.name);
        newDoc(k, u"EUR"_s);
        // The pound stands between two known currencies on purpose: the dollar's 40 must be
        // cleared, and the lira after it must find its 1 although the rate before it was null.
        for (const auto &[currency, rate] : {std::pair{u"USD"_s, QVariant(40.0)}, std::pair{u"GBP"_s, QVariant()},
                                             std::pair{u"TL"_s, QVariant(1.0)}, std::pair{u"EUR"_s, QVariant(50.0)}}) {
            h(k)->edit();
            h(k)->setValue(u"PARA_BIRIMI"_s, currency);
            h(k)->post();
            EXPECT_EQ(h(k)->value(u"UYGULANAN_KUR"_s).isNull(), rate.isNull()) << currency.toStdString();
            EXPECT_DOUBLE_EQ(raw(h(k), u"UYGULANAN_KUR"_s), rate.toDouble()) << currency.toStdString();
        }
    }
}

TEST_F(DocumentMoney, NothingIsConvertedWithoutARate)
{
    for (const DocKind &k : docKinds()) {
        SCOPED_TRACE(k.name);
        newDoc(k, u"GBP"_s); // no GBP rate anywhere
        ASSERT_TRUE(h(k)->value(u"UYGULANAN_KUR"_s).isNull());
        // A line without a product needs no conversion, so it can be posted in a document that has
        // no rate.
        addLine(k, {});
        // A lira product cannot enter a pound document at 1:1.
        l(k)->setValue(u"STOK_KART_ID"_s, 2);
        try {
            l(k)->post();
            ADD_FAILURE() << "a TL price was converted without a GBP rate";
        } catch (const fb::Error &e) {
            // The refusal must arrive as a user exception with a message that names the currency
            // and the field to fill in.
            EXPECT_EQ(e.kind(), fb::Error::Kind::UserException);
            EXPECT_TRUE(e.message().startsWith(u"GBP kuru bilinmiyor"_s)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(u"Uygulanan Kur"_s)) << e.message().toStdString();
        }
        // Drops the refused product and reads the stored row, which must have neither product nor
        // price.
        l(k)->cancel();
        l(k)->refreshRow();
        EXPECT_TRUE(l(k)->value(u"STOK_KART_ID"_s).isNull());
        EXPECT_DOUBLE_EQ(raw(l(k), u"BIRIM_FIYAT"_s), 0);
        // A price typed in the document's own currency needs no rate.
        setLineOf(k, u"BIRIM_FIYAT"_s, 12.5);
        EXPECT_DOUBLE_EQ(raw(l(k), u"TUTAR"_s), 12.5);
        // Once the rate is given the product enters converted: 1.247,40 TL at 52 TL/GBP.
        changeHeader(k, u"UYGULANAN_KUR"_s, 52.0);
        l(k)->first();
        setLineOf(k, u"STOK_KART_ID"_s, 2);
        EXPECT_NEAR(raw(l(k), u"BIRIM_FIYAT"_s), 23.9885, 1e-9); // 23,98846… to four decimals
    }
    // A line in a currency without a rate, in a lira document: its list price is refused.
    for (const DocKind &k : docKinds()) {
        SCOPED_TRACE(k.name);
        newDoc(k, u"TL"_s);
        addLine(k, {});
        // Here the document's rate is known and the line's currency has none, the reverse of the
        // case above.
        l(k)->setValue(u"PARA_BIRIMI"_s, u"CHF"_s);
        l(k)->setValue(u"STOK_FIYAT"_s, 7.0);
        try {
            l(k)->post();
            ADD_FAILURE() << "a CHF price was converted without a CHF rate";
        } catch (const fb::Error &e) {
            EXPECT_TRUE(e.message().startsWith(u"CHF kuru bilinmiyor"_s)) << e.message().toStdString();
        }
        // Leaves no pending edit behind when the loop goes on to the next document kind.
        l(k)->cancel();
    }
}

TEST_F(Computations, LastPriceIsTheLatestEarlierQuotationOfThisCustomerWithThisProduct)
{
    // Enters one quotation with one line. The price is set after the product, because setting the
    // product would overwrite it with the converted list price.
    auto quote = [&](qint64 customer, const QString &rep, double price, bool withProduct = true) {
        newQuotation(u"TL"_s, 1, customer);
        header()->setValue(u"SATIS_TEMSILCISI"_s, rep);
        header()->post();
        newLine();
        if (withProduct)
            setLine(u"STOK_KART_ID"_s, 1);
        setLine(u"BIRIM_FIYAT"_s, price);
    };
    // All five quotations have the same date, so the order of entry decides which one is the
    // latest.
    quote(1, u"Ayşe Demir"_s, 3000);
    quote(1, u"Mehmet Kaya"_s, 3100);
    quote(2, u"Ayşe Demir"_s, 2900);      // another customer, just before
    quote(1, u"Ayşe Demir"_s, 0, false); // same customer, no such product
    quote(1, u"Ayşe Demir"_s, 3200);      // the focused one

    // Gives -1 when the list is closed or empty, which no price in this test can be mistaken for.
    auto lastPrice = [&](const QString &yonetici, const QString &user) {
        dm->Son_Fiyat(yonetici, user);
        kv::Dataset *p = dm->Tbl_Teklif_Urun_Fiyat;
        return p->isActive() && !p->isEmpty() ? p->value(u"BIRIM_FIYAT"_s).toDouble() : -1.0;
    };
    // 3200 is the current quotation itself, the one before has no such product and 2900 belongs to
    // another customer, so 3100 is the answer.
    EXPECT_EQ(lastPrice(u"True"_s, u"Yönetici"_s), 3100);
    EXPECT_EQ(lastPrice(QString(), u"Ayşe Demir"_s), 3100); // neither administrator nor restricted
    // The quotation of 3100 has another representative, so the search goes back to 3000.
    EXPECT_EQ(lastPrice(u"False"_s, u"Ayşe Demir"_s), 3000); // only her own quotations
    // A representative without quotations finds nothing, even though the customer has earlier
    // prices.
    EXPECT_EQ(lastPrice(u"False"_s, u"Ali Öz"_s), -1);

    // A free-text line empties the list.
    newLine();
    dm->Son_Fiyat(u"True"_s, u"Yönetici"_s);
    EXPECT_FALSE(dm->Tbl_Teklif_Urun_Fiyat->isActive());
}

} // namespace
