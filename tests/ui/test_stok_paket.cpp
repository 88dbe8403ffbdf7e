// The product package window: maintenance on IBTransaction1 and picking a package
// into the open quotation's lines, on a real company database.

#include "AppFixture.h"
#include "SignedInSession.h"
#include "TestSupport.h"

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "masterdata/stok_paket.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/GridProxyModel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The tests and helpers read the module through this call, because the global stays unset until
// initTestCase() creates the object.
kv::TFrm_DataModule *dm()
{
    return kv::Frm_DataModule;
}

// One row of a statement run on the program's own connection, where uncommitted
// document lines are visible.
QVariantList ownRow(const QString &sql)
{
    // The statement joins IBTransaction, the transaction the document lines are posted in. A fresh
    // connection would miss those rows until a commit, so committed() cannot replace this helper.
    fb::Statement st(dm()->IBDatabase, dm()->IBTransaction, sql);
    st.open();
    QVariantList out;
    if (st.fetch())
        for (int i = 0; i < st.columnCount(); ++i)
            out << st.value(i);
    // When the query finds no row the list is empty, and value(0) on it gives an invalid QVariant
    // that reads as 0, an empty string or null.
    return out;
}

} // namespace

class TestStokPaket : public QObject
{
    Q_OBJECT

    // Products 201 Kablo (card unit "mt", price 12.5 EUR, VAT 20), 202 Priz (VAT 10), 204
    // Sigorta; rates USD 40 and EUR 50 from 2026-01-01.
    // Package 11 "Kurulum": 201 ×1.5 m 10 USD; no product ×2 adet 3.25 TL; 202 ×1 kutu 7 EUR.
    // Package 12 "Boş" has no lines. Package 13 "Bozuk": 201 ×1, then a line whose
    // unit the quotation lines refuse. Quotation 401 in TL, rate 1, with line 601.
    static QStringList seed()
    {
        return {
            u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, BIRIM, SATIS_FIYAT, SATIS_FIYAT_DOVIZ, KDV_ORANI) "
            "VALUES (201, 'K-1', 'Kablo', 'mt', 12.5, 'EUR', 20)"_s,
            u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, KDV_ORANI) VALUES (202, 'P-1', 'Priz', 10)"_s,
            u"INSERT INTO KUR (ID, TARIH, KOD, DVSATIS) VALUES (1, '2026-01-01', 'USD', 40)"_s,
            u"INSERT INTO KUR (ID, TARIH, KOD, DVSATIS) VALUES (2, '2026-01-01', 'EUR', 50)"_s,
            u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI) VALUES (204, 'S-1', 'Sigorta')"_s,
            u"INSERT INTO STOK_PAKET (ID, STOK_PAKET_ADI) VALUES (11, 'Kurulum')"_s,
            u"INSERT INTO STOK_PAKET (ID, STOK_PAKET_ADI) VALUES (12, 'Boş')"_s,
            u"INSERT INTO STOK_PAKET (ID, STOK_PAKET_ADI) VALUES (13, 'Bozuk')"_s,
            u"INSERT INTO STOK_PAKET_DETAY (ID, STOK_PAKET_ID, STOK_KART_ID, MIKTAR, BIRIM, BIRIM_FIYAT, "
            "FIYAT_DOVIZ) VALUES (21, 11, 201, 1.5, 'm', 10, 'USD')"_s,
            u"INSERT INTO STOK_PAKET_DETAY (ID, STOK_PAKET_ID, STOK_KART_ID, MIKTAR, BIRIM, BIRIM_FIYAT, "
            "FIYAT_DOVIZ) VALUES (22, 11, NULL, 2, 'adet', 3.25, 'TL')"_s,
            u"INSERT INTO STOK_PAKET_DETAY (ID, STOK_PAKET_ID, STOK_KART_ID, MIKTAR, BIRIM, BIRIM_FIYAT, "
            "FIYAT_DOVIZ) VALUES (23, 11, 202, 1, 'kutu', 7, 'EUR')"_s,
            u"INSERT INTO STOK_PAKET_DETAY (ID, STOK_PAKET_ID, STOK_KART_ID, MIKTAR, BIRIM) "
            "VALUES (31, 13, 201, 1, 'm')"_s,
            u"INSERT INTO STOK_PAKET_DETAY (ID, STOK_PAKET_ID, STOK_KART_ID, MIKTAR, BIRIM) "
            "VALUES (32, 13, 202, 1, 'BOZUK')"_s,
            u"INSERT INTO TEKLIF (ID, TARIH, PARA_BIRIMI, UYGULANAN_KUR) VALUES (401, '2026-01-05', 'TL', 1)"_s,
            u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_KART_ID, MIKTAR) VALUES (601, 401, 202, 1)"_s,
        };
    }
    // A refusal a copy can run into, outside the switched computations.
    static void addUnitCheck(const kvtest::AppFixture &f)
    {
        fb::Attachment att;
        att.attach(kvtest::embedded(f.companyPath()));
        fb::Transaction ddl(att);
        fb::executeImmediate(ddl, u"ALTER TABLE TEKLIF_SATIR ADD CONSTRAINT CK_TEST_BIRIM "
                                  "CHECK (BIRIM IS DISTINCT FROM 'BOZUK')"_s);
        ddl.commit();
    }
    struct Session : kvtest::SignedInSession
    {
        explicit Session(const QStringList &extraSql = {})
            : SignedInSession(u"yonetici"_s, seed() + extraSql, addUnitCheck)
        {
        }
    };

    // The open quotation 401 with its lines, as the quotation editor leaves them.
    static void openQuotation()
    {
        dm()->Tbl_Teklif->open();
        QVERIFY(dm()->Tbl_Teklif->locate(u"ID"_s, 401));
        // The lines are opened only when they are not active yet, so a call leaves an already open
        // dataset as it is.
        if (!dm()->Tbl_Teklif_Satir->isActive())
            dm()->Tbl_Teklif_Satir->open();
    }

    // A later line the program posts: computed only when the computations are on.
    static void verifyLaterLineComputed()
    {
        // Posts a line with just the quotation, product and quantity. STOK_ADI and SIRA are not
        // set here, so finding them filled shows that the database computed them after the pick.
        kv::Dataset *lines = dm()->Tbl_Teklif_Satir;
        lines->last();
        lines->append();
        lines->setValue(u"TEKLIF_ID"_s, 401);
        lines->setValue(u"STOK_KART_ID"_s, 204);
        lines->setValue(u"MIKTAR"_s, 1);
        lines->post();
        const QVariantList r = ownRow(u"SELECT STOK_ADI, SIRA FROM TEKLIF_SATIR WHERE ID = %1"_s.arg(
            lines->value(u"ID"_s).toLongLong()));
        QCOMPARE(r.value(0).toString(), u"Sigorta"_s);
        QVERIFY(!r.value(1).isNull());
        // A USER_SESSION variable belongs to the connection and survives the end of a transaction,
        // so a switch left set would affect later lines too. The query must therefore run on the
        // program's own connection, as ownRow() does. NULL means that the variable is not set.
        QVERIFY(
            ownRow(u"SELECT RDB$GET_CONTEXT('USER_SESSION', 'KV_OFF_T_TEKLIF_SATIR_BI') FROM RDB$DATABASE"_s)
                .value(0)
                .isNull());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The test object is the parent of both modules, so it deletes them when it is destroyed.
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    void addPackageWithLine_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Kaydet") << true;
        QTest::newRow("Vazgeç") << false;
    }
    // A new package and a line whose product is picked by name: "Kaydet" commits
    // both, "Vazgeç" leaves nothing; closing resets the mode and closes the lists.
    void addPackageWithLine()
    {
        QFETCH(bool, save);
        Session s;
        // The window's constructor opens the package and line tables, which is why the tests can
        // use them right away without an open() call.
        kv::TFrm_Stok_Paket w(nullptr, kv::TFrm_Stok_Paket::Maintenance);
        w.show();
        // A child of a hidden window also reports that it is not visible, so the check means
        // something only after show().
        QVERIFY(!w.pickButton()->isVisible());
        kv::Dataset *paket = dm()->Tbl_Stok_Paket;
        kv::Dataset *detay = dm()->Tbl_Stok_Paket_Detay;

        w.paketEkle();
        const qlonglong id = paket->value(u"ID"_s).toLongLong();
        QVERIFY(id > 0);
        // Three seeded packages, 11, 12 and 13, plus the new one.
        QCOMPARE(paket->rowCount(), 4);
        paket->edit();
        paket->setValue(u"STOK_PAKET_ADI"_s, u"Aydınlatma"_s);
        paket->post();
        QVERIFY(detay->isEmpty());

        w.paketSatirEkle();
        QCOMPARE(detay->rowCount(), 1);
        QCOMPARE(detay->value(u"STOK_PAKET_ID"_s).toLongLong(), id);
        // The product cell's drop-down shows names and stores the product's ID.
        kv::ui::DataGrid *grid = w.lineGrid();
        // The dataset's row number is not used as the grid's row: proxyRow() translates it, and
        // columnOf() finds the column by its field name.
        const QModelIndex cell = grid->proxyModel()->index(grid->proxyModel()->proxyRow(detay->currentRow()),
                                                           grid->proxyModel()->columnOf(u"STOK_KART_ID"_s));
        // The editor is created directly from the delegate, so the test owns it. It is declared
        // after the window and so destroyed before it, which removes it from its parent view and
        // avoids a second delete.
        std::unique_ptr<QWidget> editor(w.productEditor()->createEditor(grid->view(), {}, cell));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        QVERIFY(combo);
        combo->setCurrentIndex(combo->findText(u"Priz"_s));
        w.productEditor()->setModelData(combo, grid->proxyModel(), cell);
        // The line is not posted by the test, so the committed MIKTAR of 4 also depends on
        // kaydet() writing the pending edit.
        detay->edit();
        detay->setValue(u"MIKTAR"_s, 4);
        detay->setValue(u"BIRIM"_s, u"adet"_s);
        QCOMPARE(grid->cellText(detay->currentRow(), u"STOK_KART_ID"_s), u"Priz"_s);

        save ? w.kaydet() : w.vazgec();
        QCOMPARE(w.result(), save ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(w.mode(), int(kv::TFrm_Stok_Paket::Closed));
        QVERIFY(!paket->isActive());
        QVERIFY(!detay->isActive());
        QVERIFY(!dm()->Tbl_Lkp_Stok->isActive());

        const QString lineSql =
            u"SELECT COUNT(*) FROM STOK_PAKET_DETAY WHERE STOK_PAKET_ID = %1 AND STOK_KART_ID = 202 "
            "AND MIKTAR = 4 AND BIRIM = 'adet'"_s.arg(id);
        QCOMPARE(
            s.committed(
                 u"SELECT COUNT(*) FROM STOK_PAKET WHERE ID = %1 AND STOK_PAKET_ADI = 'Aydınlatma'"_s.arg(id))
                .toInt(),
            save ? 1 : 0);
        // The query looks for product 202, which proves that the ID was stored although the
        // drop-down and the cell show "Priz".
        QCOMPARE(s.committed(lineSql).toInt(), save ? 1 : 0);
    }

    void deletePackage_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Kaydet") << true;
        QTest::newRow("Vazgeç brings both back") << false;
    }
    // "Paket Sil" removes the package with its lines; a line goes alone with "Paket Satır Sil".
    void deletePackage()
    {
        QFETCH(bool, save);
        Session s;
        kv::TFrm_Stok_Paket w(nullptr, kv::TFrm_Stok_Paket::Maintenance);
        kv::Dataset *paket = dm()->Tbl_Stok_Paket;
        kv::Dataset *detay = dm()->Tbl_Stok_Paket_Detay;

        QVERIFY(paket->locate(u"ID"_s, 13));
        QVERIFY(detay->locate(u"ID"_s, 32));
        // Each question uses up one queued answer, so the reply is added just before the command
        // that asks.
        s.dialogs.answers << false;
        w.paketSatirSil(); // refused: nothing goes
        QCOMPARE(detay->rowCount(), 2);
        s.dialogs.answers << true;
        w.paketSatirSil();
        // Both attempts showed the same text, and said() judges the first of them, the refused
        // one.
        QVERIFY(s.said(u"Dikkat"_s, u"Seçili kaydı silmek istiyor musunuz?"_s, kv::ui::Icon::Warning));
        QCOMPARE(detay->rowCount(), 1);
        QCOMPARE(detay->value(u"ID"_s).toInt(), 31);

        QVERIFY(paket->locate(u"ID"_s, 11));
        s.dialogs.answers << true;
        w.paketSil();
        QVERIFY(!paket->locate(u"ID"_s, 11));
        // Three packages less number 11 leaves 12 and 13.
        QCOMPARE(paket->rowCount(), 2);

        save ? w.kaydet() : w.vazgec();
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_PAKET WHERE ID = 11"_s).toInt(), save ? 0 : 1);
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_PAKET_DETAY WHERE STOK_PAKET_ID = 11"_s).toInt(),
                 save ? 0 : 3);
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_PAKET_DETAY WHERE ID = 32"_s).toInt(), save ? 0 : 1);
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM STOK_PAKET_DETAY WHERE ID = 31"_s).toInt(), 1);
    }

    // Commands with nothing to act on say so and change nothing.
    void nothingToActOn()
    {
        // These deletes run after the standard inserts. The lines go before the packages because
        // they refer to them by STOK_PAKET_ID.
        Session s({u"DELETE FROM STOK_PAKET_DETAY"_s, u"DELETE FROM STOK_PAKET"_s});
        kv::TFrm_Stok_Paket w(nullptr, kv::TFrm_Stok_Paket::Maintenance);
        w.paketSatirEkle();
        QVERIFY(s.said(u"Bilgi"_s, u"Öncelikle Stok Paket Tanımı Yapınız !"_s, kv::ui::Icon::Information));
        QVERIFY(dm()->Tbl_Stok_Paket_Detay->isEmpty());
        for (auto cmd : {&kv::TFrm_Stok_Paket::paketSil, &kv::TFrm_Stok_Paket::paketSatirSil}) {
            // Both commands give the same message, so without this the second pass could succeed
            // on the first one's record, and the count of one text below would fail.
            s.dialogs.records.clear();
            (w.*cmd)();
            QVERIFY(s.said(u"Uyarı"_s, u"Silinecek kayıt bulunamadı !"_s, kv::ui::Icon::Warning));
            QVERIFY(s.dialogs.texts().size() == 1); // no question followed
        }
        QVERIFY(dm()->Tbl_Stok_Paket->isEmpty());
    }

    void pickIntoQuotation_data()
    {
        QTest::addColumn<int>("package");
        QTest::addColumn<double>("quantity");
        // per appended line, in order: product, MIKTAR, BIRIM, PARA_BIRIMI, STOK_FIYAT, then
        // what a line added by hand gets: STOK_KODU, STOK_ADI, KDV_ORANI, BIRIM_FIYAT
        // (the package price in TL), SATIR_TOPLAM
        QTest::addColumn<QList<QVariantList>>("expected");
        QTest::newRow("three lines ×2, the package's values over the card's")
            << 11 << 2.0
            << QList<QVariantList>{
                   {201, 3.0, u"m"_s, u"USD"_s, 10.0, u"K-1"_s, u"Kablo"_s, 20.0, 400.0, 1440.0},
                   {0, 4.0, u"adet"_s, u"TL"_s, 3.25, QVariant(), QVariant(), QVariant(), 3.25, 13.0},
                   {202, 2.0, u"kutu"_s, u"EUR"_s, 7.0, u"P-1"_s, u"Priz"_s, 10.0, 350.0, 770.0}};
        QTest::newRow("empty package appends nothing") << 12 << 1.0 << QList<QVariantList>{};
    }
    // Picking appends the package's lines, each as a line added by hand but with the
    // package's quantity, unit, price and currency: product data, amounts and the
    // header's totals are computed. The window closes; the computations stay on.
    void pickIntoQuotation()
    {
        QFETCH(int, package);
        QFETCH(double, quantity);
        QFETCH(QList<QVariantList>, expected);
        Session s;
        openQuotation();
        kv::TFrm_Stok_Paket w(nullptr, kv::TFrm_Stok_Paket::QuotationLines);
        w.show();
        QVERIFY(w.pickButton()->isVisible());
        QCOMPARE(w.quantityBox()->value(), 1.0);
        QVERIFY(dm()->Tbl_Stok_Paket->locate(u"ID"_s, package));
        w.quantityBox()->setValue(quantity);
        // A real click also tests that the button is connected to the command; the other pick
        // tests call sec() directly.
        QTest::mouseClick(w.pickButton(), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.mode(), int(kv::TFrm_Stok_Paket::Closed));

        fb::Statement st(
            dm()->IBDatabase, dm()->IBTransaction,
            u"SELECT STOK_KART_ID, MIKTAR, BIRIM, PARA_BIRIMI, STOK_FIYAT, TEKLIF_KUR, "
            "TEKLIF_PARA_BIRIMI, TARIH, STOK_KODU, STOK_ADI, KDV_ORANI, BIRIM_FIYAT, SATIR_TOPLAM "
            "FROM TEKLIF_SATIR WHERE TEKLIF_ID = 401 AND ID <> 601 ORDER BY SIRA, ID"_s);
        st.open();
        for (const QVariantList &e : expected) {
            QVERIFY(st.fetch());
            QCOMPARE(st.value(0).toInt(), e[0].toInt());
            QCOMPARE(st.value(1).toDouble(), e[1].toDouble());
            QCOMPARE(st.value(2).toString(), e[2].toString());
            QCOMPARE(st.value(3).toString(), e[3].toString());
            QCOMPARE(st.value(4).toDouble(), e[4].toDouble());
            // The rate, currency and date of the quotation header, equal on each appended line
            // whatever currency the package line has.
            QCOMPARE(st.value(5).toDouble(), 1.0);
            QCOMPARE(st.value(6).toString(), u"TL"_s);
            QCOMPARE(st.value(7).toDate(), QDate(2026, 1, 5));
            QCOMPARE(st.value(8), e[5]);
            QCOMPARE(st.value(9), e[6]);
            QCOMPARE(st.value(10).isNull(), e[7].isNull());
            QCOMPARE(st.value(10).toDouble(), e[7].toDouble());
            QCOMPARE(st.value(11).toDouble(), e[8].toDouble());
            QCOMPARE(st.value(12).toDouble(), e[9].toDouble());
        }
        // No further line may exist. For the empty package this is the check that nothing was
        // appended.
        QVERIFY(!st.fetch());
        // The header's total counts them, as every other line.
        double sum = 0;
        for (const QVariantList &e : expected)
            sum += e[9].toDouble();
        const double other = ownRow(u"SELECT COALESCE(SATIR_TOPLAM, 0) FROM TEKLIF_SATIR WHERE ID = 601"_s)
                                 .value(0)
                                 .toDouble();
        QCOMPARE(ownRow(u"SELECT GENEL_TOPLAM FROM TEKLIF WHERE ID = 401"_s).value(0).toDouble(), sum + other);
        // The open dataset must show the new total as well as the table. The test does not refresh
        // it, so the pick has to.
        QCOMPARE(dm()->Tbl_Teklif->value(u"GENEL_TOPLAM"_s).toDouble(), sum + other);
        // The appended lines follow the quotation's existing line.
        if (!expected.isEmpty())
            QVERIFY(ownRow(u"SELECT MIN(SIRA) FROM TEKLIF_SATIR WHERE TEKLIF_ID = 401 AND ID <> 601"_s)
                        .value(0)
                        .toInt() >
                    ownRow(u"SELECT SIRA FROM TEKLIF_SATIR WHERE ID = 601"_s).value(0).toInt());
        verifyLaterLineComputed();
    }

    // In the options mode the package price goes to the option's BIRIM_FIYAT.
    void pickIntoQuotationOptions()
    {
        Session s;
        openQuotation();
        dm()->Tbl_Teklif_Opsiyon->open();
        kv::TFrm_Stok_Paket w(nullptr, kv::TFrm_Stok_Paket::QuotationOptions);
        QVERIFY(dm()->Tbl_Stok_Paket->locate(u"ID"_s, 11));
        // Three packages give 1.5 × 3 = 4.5, 2 × 3 = 6 and 1 × 3 = 3. The price stays in the
        // package line's currency, so 201 keeps 10 USD and does not become 400 TL as in the lines
        // mode.
        w.quantityBox()->setValue(3);
        w.sec();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        fb::Statement st(dm()->IBDatabase, dm()->IBTransaction,
                         u"SELECT STOK_KART_ID, MIKTAR, BIRIM, PARA_BIRIMI, BIRIM_FIYAT FROM TEKLIF_OPSIYON "
                         "WHERE TEKLIF_ID = 401 ORDER BY ID"_s);
        st.open();
        const QList<QVariantList> expected{{201, 4.5, u"m"_s, u"USD"_s, 10.0},
                                           {0, 6.0, u"adet"_s, u"TL"_s, 3.25},
                                           {202, 3.0, u"kutu"_s, u"EUR"_s, 7.0}};
        for (const QVariantList &e : expected) {
            QVERIFY(st.fetch());
            // Comparing as text lets integers of different widths and doubles match: the expected
            // 6.0 reads "6".
            for (int i = 0; i < e.size(); ++i)
                QCOMPARE(st.value(i).toString(), e[i].toString());
        }
        QVERIFY(!st.fetch());
    }

    // A copy the database refuses stops the loop, keeps what was appended before it,
    // leaves the window open and the computations on.
    void failingCopyLeavesComputationsOn()
    {
        Session s;
        openQuotation();
        kv::TFrm_Stok_Paket w(nullptr, kv::TFrm_Stok_Paket::QuotationLines);
        QVERIFY(dm()->Tbl_Stok_Paket->locate(u"ID"_s, 13));
        w.sec();
        QVERIFY(s.dialogs.last() && s.dialogs.last()->caption == u"Hata"_s);
        QCOMPARE(w.mode(), int(kv::TFrm_Stok_Paket::QuotationLines));
        // Both columns are aggregates, so one row answers both questions: how many lines of
        // product 201 were kept, and with which unit. That unit must be the package's "m", not the
        // card's "mt".
        const QVariantList kept =
            ownRow(u"SELECT COUNT(*), MIN(BIRIM) FROM TEKLIF_SATIR WHERE TEKLIF_ID = 401 AND ID <> 601 "
                   "AND STOK_KART_ID = 201"_s);
        QCOMPARE(kept.value(0).toInt(), 1);
        QCOMPARE(kept.value(1).toString(), u"m"_s);
        // The refused line can still be in edit state. It is dropped here so that the next append
        // starts from a clean dataset and does not try to post it again.
        if (dm()->Tbl_Teklif_Satir->isEditing())
            dm()->Tbl_Teklif_Satir->cancel();
        verifyLaterLineComputed();
    }
};

// Creates the application object that the widgets need and runs the private slots as tests. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestStokPaket)
#include "test_stok_paket.moc"
