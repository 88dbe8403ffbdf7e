// The quotation page's commands on a real company database: the status tree and the
// representative filter, copy, delete, status change, revisions and their list.

#include "QuotationSession.h"

#include "app/Ana_Form.h"
#include "documents/teklif_revize.h"
#include "documents/TeklifKomutlari.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QCollator>
#include <QPushButton>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTableView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Drives the main window's quotation page the way a user would and checks the outcome in the
// dialogs, the list dataset and the database. A test opens a session as one user, shows the
// window, picks a status node and a row, triggers a command by name, and then compares rows read
// back by SQL. Dialog replies are queued beforehand, and the editor is handled by callbacks, so
// nothing waits for a person. The session has to exist before the window, and the two global data
// modules, made once in initTestCase, are shared by the tests.
kv::TFrm_DataModule *dm() { return kv::Frm_DataModule; }

using kvtest::own;

// Gives the rows as one QVariantList whose elements are themselves lists, so a whole result can be
// compared with a nested literal in a single QCOMPARE.
QVariantList ownRows(const QString &sql)
{
    QVariantList out;
    // The QVariant wrapper keeps a row as one element. Streaming the bare QVariantList would
    // append its values one by one, and two rows of three columns would become six loose values.
    for (const QVariantList &row : kvtest::ownRows(sql))
        out << QVariant(row);
    return out;
}

// Quotation 402 of customer 2, accepted, with three computed lines, an option, two
// payment rows, a file and a picture; 403 is Ayşe's and sent; 404 is pending and Ayşe's.
const QStringList kListData = {
    u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, "
    "TEKLIF_SON_DURUM, SATIS_TEMSILCISI, KABUL_TARIHI, GECERLILIK_SURESI, ANIMSAT, HATIRLATMA, TEKLIFIN_KONUSU) "
    "VALUES (402, 1, 0, 'T-402', '2026-03-02', 2, 'TL', 1, 'KABUL EDİLDİ', 'Sistem Yöneticisi', '2026-03-10', 15, "
    "'True', '2026-03-20', 'Pano')"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_ADI, MIKTAR, BIRIM_FIYAT, KDV_ORANI, TEKLIF_KUR, "
    "TEKLIF_PARA_BIRIMI, OZEL_ALAN_1) VALUES (GEN_ID(GEN_TEKLIF_SATIR_ID, 1), 402, 'Sigorta', 3, 100, 20, 1, 'TL', 'A')"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_ADI, MIKTAR, BIRIM_FIYAT, KDV_ORANI, ISK_1, TEKLIF_KUR, "
    "TEKLIF_PARA_BIRIMI) VALUES (GEN_ID(GEN_TEKLIF_SATIR_ID, 1), 402, 'Kablo', 10, 7.5, 20, 10, 1, 'TL')"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_ADI, MIKTAR, BIRIM_FIYAT, KDV_ORANI, TEKLIF_KUR, "
    "TEKLIF_PARA_BIRIMI) VALUES (GEN_ID(GEN_TEKLIF_SATIR_ID, 1), 402, 'Montaj', 1, 250, 10, 1, 'TL')"_s,
    u"INSERT INTO TEKLIF_OPSIYON (ID, TEKLIF_ID, STOK_ADI, MIKTAR, BIRIM_FIYAT) "
    "VALUES (GEN_ID(GEN_TEKLIF_OPSIYON_ID, 1), 402, 'Yedek sigorta', 2, 40)"_s,
    u"INSERT INTO ODEME_PLANI (ID, TEKLIF_ID, ACIKLAMA) VALUES (GEN_ID(GEN_ODEME_PLANI_ID, 1), 402, 'Peşinat')"_s,
    u"INSERT INTO ODEME_PLANI (ID, TEKLIF_ID, ACIKLAMA) VALUES (GEN_ID(GEN_ODEME_PLANI_ID, 1), 402, 'Kalan')"_s,
    u"INSERT INTO DOSYALAR (ID, TEKLIF_ID, DOSYA_YOLU, ACIKLAMA) VALUES (GEN_ID(GEN_DOSYALAR_ID, 1), 402, 'proje.pdf', 'Proje çizimi')"_s,
    u"INSERT INTO TRESIM (ID, TEKLIF_ID, RESIM) VALUES (GEN_ID(GEN_TRESIM_ID, 1), 402, x'FFD8FFE0')"_s,
    u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, "
    "TEKLIF_SON_DURUM, SATIS_TEMSILCISI) VALUES (403, 1, 0, 'T-403', '2026-03-03', 2, 'TL', 1, 'GÖNDERİLDİ', "
    "'Ayşe Demir')"_s,
    u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, "
    "TEKLIF_SON_DURUM, SATIS_TEMSILCISI) VALUES (404, 1, 0, 'T-404', '2026-03-04', 1, 'TL', 1, 'BEKLEMEDE', "
    "'Ayşe Demir')"_s,
    // An old revision and a row of another kind never show in the list.
    u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TEKLIF_SON_DURUM) VALUES (405, 1, 1, 'T-405', "
    "'BEKLEMEDE')"_s,
    u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TEKLIF_SON_DURUM) VALUES (406, 2, 0, 'T-406', "
    "'BEKLEMEDE')"_s,
};

// Reads the dataset by row index, so the current row does not move. The result follows dataset
// order, which makes comparisons order-sensitive, and it ignores a filter typed into the grid,
// since that hides rows in the view and not here.
QStringList listed()
{
    kv::Dataset *list = dm()->Tbl_Teklif_Liste;
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->valueAt(r, list->fieldIndex(u"EVRAK_NO"_s)).toString();
    return out;
}

} // namespace

// Each test makes its Session first and the window second, so the window is destroyed before the
// session it works on. Tests change rows freely and name fixed IDs, so they count on starting from
// the same data.
class TestTeklifListe : public QObject
{
    Q_OBJECT

    struct Session : kvtest::QuotationSession
    {
        // Adds kListData to what the base session already holds; quotation T-401 comes from there,
        // not from the list above. The default user is the administrator, and the tests about
        // rights pass another name.
        explicit Session(const QString &user = u"yonetici"_s) : kvtest::QuotationSession(user, kListData)
        {
            kv::teklif::registerOpeners();
        }
    };

    // The main window with the status tree on node n (0 = root) and the row numbered `number` focused.
    static void focus(kv::TFrm_Ana_Form &w, int node, const QString &number = {})
    {
        // The tree is found by its object name. Node 0 is the root, which shows every status, and
        // node n is child n - 1: 1 is pending, 2 approved, 3 sent and 5 accepted, so 5 selects
        // child(4).
        QTreeWidget *tree = w.findChild<QTreeWidget *>(u"Teklif Durumları"_s);
        QTreeWidgetItem *root = tree->topLevelItem(0);
        // The node must be chosen before the row is looked up, because the choice decides which
        // quotations the dataset holds. T-402, being accepted, could not be located while the
        // pending node is selected.
        tree->setCurrentItem(node == 0 ? root : root->child(node - 1));
        if (!number.isEmpty())
            QVERIFY2(dm()->Tbl_Teklif_Liste->locate(u"EVRAK_NO"_s, number), qPrintable(number));
    }

    // The command is the action's name, with a slash before a submenu entry, as in "Teklif
    // Durumunu Değiştir/Onaylandı". trigger() emits its signal directly, so callers check the
    // effect on the next line.
    static void click(kv::TFrm_Ana_Form &w, const QString &command) { w.action(command)->trigger(); }

private Q_SLOTS:
    // Runs once before the first test. The application code reaches the data modules through these
    // globals, so both must be set before a session or a window is built.
    void initTestCase()
    {
        kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(this);
        kv::Frm_DataModule = new kv::TFrm_DataModule(this);
    }

    // Each row names a user, a tree node and the numbers expected in order. Ayşe lacks T-402
    // because its representative is someone else, so her accepted node is empty although the
    // administrator sees one row there. The user without a flag gets the unfiltered list.
    void treeAndRepresentativeFilter_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("node");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {u"T-401"_s, u"T-402"_s, u"T-403"_s, u"T-404"_s};
        QTest::newRow("admin, all") << u"yonetici"_s << 0 << all;
        QTest::newRow("admin, pending") << u"yonetici"_s << 1 << QStringList{u"T-401"_s, u"T-404"_s};
        QTest::newRow("admin, accepted") << u"yonetici"_s << 5 << QStringList{u"T-402"_s};
        QTest::newRow("ordinary, all") << u"ayse"_s << 0 << QStringList{u"T-401"_s, u"T-403"_s, u"T-404"_s};
        QTest::newRow("ordinary, sent") << u"ayse"_s << 3 << QStringList{u"T-403"_s};
        QTest::newRow("ordinary, accepted") << u"ayse"_s << 5 << QStringList{};
        QTest::newRow("no flag, all") << u"misafir"_s << 0 << all;
    }
    void treeAndRepresentativeFilter()
    {
        QFETCH(QString, user);
        QFETCH(int, node);
        QFETCH(QStringList, expected);
        Session s(user);
        kv::TFrm_Ana_Form w;
        w.show();
        // Checked before any node is picked, and it holds for all three users: T-401 and T-404 are
        // the pending ones, and Ayşe is allowed to see both.
        QCOMPARE(listed(), (QStringList{u"T-401"_s, u"T-404"_s})); // the page opens on "Beklemedeki"
        QCOMPARE(w.findChild<QTreeWidget *>(u"Teklif Durumları"_s)->currentItem()->text(0), u"Beklemedeki"_s);
        focus(w, node);
        QCOMPARE(listed(), expected);
    }

    // A user whose YONETICI is empty sees everything but may not edit or revise.
    void userWithoutFlagIsRefusedEditing()
    {
        Session s(u"misafir"_s);
        kv::TFrm_Ana_Form w;
        w.show();
        focus(w, 1, u"T-401"_s);
        int opened = 0;
        // The hook stands in for running a dialog: it counts the request and returns 0, the value
        // of QDialog::Rejected, so the test does not stop in a modal loop.
        kv::ui::ModalOpener::setHook([&](QDialog *) { return ++opened, 0; });
        click(w, u"Teklif Düzenle"_s);
        click(w, u"Teklif Revizyon"_s);
        // Both commands must be refused before a dialog is even requested. Viewing, further down,
        // is allowed to the same user and raises the count to 1.
        QCOMPARE(opened, 0);
        QCOMPARE(s.dialogs.texts(), (QStringList{u"Yetkiniz Yok !"_s, u"Yetkiniz Yok !"_s}));
        click(w, u"Teklif İncele"_s);
        QCOMPARE(opened, 1);
        // T-401 plus the five quotations of kListData make 6, so the refused revision has not left
        // a new row behind.
        QCOMPARE(own(u"SELECT COUNT(*) FROM TEKLIF"_s).toInt(), 6);
    }

    // "Teklif Kopyala": a new pending quotation with the same lines, options, payment plan,
    // files and pictures, a new number and recomputed totals; "&Vazgeç" removes all of it.
    void copyQuotation()
    {
        Session s;
        // The counter is set to '0041' so the copy's number is predictable: the next one is
        // '0042', with the leading zeros kept, which is what the check on EVRAK_NO expects.
        s.sql(u"UPDATE TANIMLAR SET TEKLIF_NO = '0041', TEKLIFNO_TARIHAY = 'False'"_s);
        kv::TFrm_Ana_Form w;
        w.show();
        focus(w, 5, u"T-402"_s);
        // Line IDs are left out because the copy gets new ones. The columns mix entered values,
        // computed ones such as TUTAR, and the free field OZEL_ALAN_1, which only the first line
        // fills.
        const QVariantList sourceLines = ownRows(
            u"SELECT STOK_ADI, MIKTAR, BIRIM_FIYAT, TUTAR, KDV_MATRAH, SATIR_TOPLAM, OZEL_ALAN_1 FROM TEKLIF_SATIR "
            "WHERE TEKLIF_ID = 402 ORDER BY SIRA"_s);
        QCOMPARE(sourceLines.size(), 3);
        const double sourceTotal = own(u"SELECT GENEL_TOPLAM FROM TEKLIF WHERE ID = 402"_s).toDouble();
        // The inserted quotation gives no total, so a positive one shows the database computed it.
        // Without this check, comparing the copy's total with the source's could pass as 0 against
        // 0.
        QVERIFY(sourceTotal > 0);
        QVariant copy;
        // withEditor runs the first callback, hands the editor that opens to the second, and
        // returns the editor's result. It gives -2 when no editor appeared, which other tests here
        // rely on.
        const int r = kvtest::withEditor([&] { click(w, u"Teklif Kopyala"_s); },
                                         [&](kv::TFrm_Teklif *e) {
                                             QCOMPARE(e->mode(), kv::TFrm_Teklif::New);
                                             // The ID is taken while the editor is open, when
                                             // Tbl_Teklif stands on the new quotation. The checks
                                             // after the save use it to find the row again.
                                             copy = dm()->Tbl_Teklif->value(u"ID"_s);
                                             QCOMPARE(dm()->Tbl_Teklif_Satir->rowCount(), 3);
                                             e->kaydet();
                                         });
        QCOMPARE(r, int(QDialog::Accepted));
        const QString id = copy.toString();
        // A new row from the generator, under the next number of the counter.
        QCOMPARE(copy.toLongLong(), s.committed(u"SELECT GEN_ID(GEN_TEKLIF_ID, 0) FROM RDB$DATABASE"_s).toLongLong());
        QCOMPARE(s.committed(u"SELECT EVRAK_NO FROM TEKLIF WHERE ID = %1"_s.arg(id)).toString(), u"0042"_s);
        QCOMPARE(s.committed(u"SELECT TEKLIF_SON_DURUM FROM TEKLIF WHERE ID = %1"_s.arg(id)).toString(),
                 u"BEKLEMEDE"_s);
        QCOMPARE(s.committed(u"SELECT TARIH FROM TEKLIF WHERE ID = %1"_s.arg(id)).toDate(), QDate::currentDate());
        // The source has a reminder set for 2026-03-20. The copy must start with it off and its
        // date null, or the user would be reminded of a quotation that was just made.
        QCOMPARE(s.committed(u"SELECT ANIMSAT FROM TEKLIF WHERE ID = %1"_s.arg(id)).toString(), u"False"_s);
        QVERIFY(s.committed(u"SELECT HATIRLATMA FROM TEKLIF WHERE ID = %1"_s.arg(id)).isNull());
        // Unlike the reminder, the acceptance date is carried over as it stands, even though the
        // copy's status goes back to pending.
        QCOMPARE(s.committed(u"SELECT KABUL_TARIHI FROM TEKLIF WHERE ID = %1"_s.arg(id)).toDate(), QDate(2026, 3, 10));
        // The validity date is derived afresh: the source's period of 15 days is counted from the
        // copy's own date, today, and not from 2026-03-02.
        QCOMPARE(s.committed(u"SELECT GECERLILIK_TARIHI FROM TEKLIF WHERE ID = %1"_s.arg(id)).toDate(),
                 QDate::currentDate().addDays(15));
        QCOMPARE(s.committed(u"SELECT REVIZYON FROM TEKLIF WHERE ID = %1"_s.arg(id)).toInt(), 0);
        QCOMPARE(ownRows(u"SELECT STOK_ADI, MIKTAR, BIRIM_FIYAT, TUTAR, KDV_MATRAH, SATIR_TOPLAM, OZEL_ALAN_1 "
                         "FROM TEKLIF_SATIR WHERE TEKLIF_ID = %1 ORDER BY SIRA"_s.arg(id)),
                 sourceLines);
        QCOMPARE(s.committed(u"SELECT GENEL_TOPLAM FROM TEKLIF WHERE ID = %1"_s.arg(id)).toDouble(), sourceTotal);
        // Comparing counts with the source's keeps this independent of the data. With kListData it
        // means one option, two payment rows, one file and one picture.
        for (const QString &table : {u"TEKLIF_OPSIYON"_s, u"ODEME_PLANI"_s, u"DOSYALAR"_s, u"TRESIM"_s})
            QCOMPARE(s.committed(u"SELECT COUNT(*) FROM %1 WHERE TEKLIF_ID = %2"_s.arg(table, id)).toInt(),
                     s.committed(u"SELECT COUNT(*) FROM %1 WHERE TEKLIF_ID = 402"_s.arg(table)).toInt());
        // Sorting by ID shows that the payment rows were inserted in their original order, since
        // the new IDs come out ascending: "Peşinat" first, then "Kalan".
        QCOMPARE(ownRows(u"SELECT ACIKLAMA FROM ODEME_PLANI WHERE TEKLIF_ID = %1 ORDER BY ID"_s.arg(id)),
                 (QVariantList{QVariantList{u"Peşinat"_s}, QVariantList{u"Kalan"_s}}));
        // The cast to OCTETS returns the picture as raw bytes, so the four bytes inserted for 402
        // can be compared exactly, without a character set conversion.
        QCOMPARE(s.committed(u"SELECT CAST(RESIM AS VARCHAR(16) CHARACTER SET OCTETS) FROM TRESIM "
                             "WHERE TEKLIF_ID = %1"_s.arg(id))
                     .toByteArray(),
                 QByteArray::fromHex("FFD8FFE0"));
        // In the copy's history the copy is one line, not a line per copied value.
        QCOMPARE(ownRows(u"SELECT ISLEM, YENI_DEGER FROM DEGISIKLIK_GECMISI WHERE BELGE_ID = %1 "
                         "AND TABLO IN ('TEKLIF', 'TEKLIF_SATIR', 'TEKLIF_OPSIYON', 'ODEME_PLANI') ORDER BY ID"_s.arg(id)),
                 (QVariantList{QVariantList{u"özet"_s, u"Teklif T-402'den kopyalandı"_s}}));
        // The list shows the copy among the pending ones.
        focus(w, 1);
        // The copy is looked up by ID, as its number differs from the source's. Finding it under
        // the pending node confirms both the saved status and that the list was refreshed.
        QVERIFY(dm()->Tbl_Teklif_Liste->locate(u"ID"_s, copy));

        // Cancelled, a copy leaves nothing behind, and later lines are computed again.
        focus(w, 5, u"T-402"_s);
        const int before = own(u"SELECT COUNT(*) FROM TEKLIF"_s).toInt();
        const int linesBefore = own(u"SELECT COUNT(*) FROM TEKLIF_SATIR"_s).toInt();
        // The copy's rows exist by the time the editor opens, so cancelling has to remove them
        // again. Equal counts for quotations and lines before and after show that it did.
        kvtest::withEditor([&] { click(w, u"Teklif Kopyala"_s); }, [&](kv::TFrm_Teklif *e) { e->vazgec(); });
        QCOMPARE(own(u"SELECT COUNT(*) FROM TEKLIF"_s).toInt(), before);
        QCOMPARE(own(u"SELECT COUNT(*) FROM TEKLIF_SATIR"_s).toInt(), linesBefore);
        // Runs on the program's own connection, because that is where the copy switches the line
        // computations off. If the cancelled copy had left them off, TUTAR would not come back as
        // 2 x 5 = 10.
        fb::Statement line(dm()->IBDatabase, dm()->IBTransaction,
                           u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, MIKTAR, BIRIM_FIYAT, TEKLIF_KUR) "
                           "VALUES (GEN_ID(GEN_TEKLIF_SATIR_ID, 1), 404, 2, 5, 1) RETURNING TUTAR"_s);
        QVERIFY(line.executeSingleton());
        QCOMPARE(line.value(0).toDouble(), 10.0);
    }

    // While this program copies a quotation with the line computations off, another
    // connection's line on another quotation is still computed.
    void otherUsersLinesComputedDuringACopy()
    {
        Session s;
        kv::TFrm_Ana_Form w;
        w.show();
        focus(w, 5, u"T-402"_s);
        QVariant offHere, otherTotal;
        // The progress callback is the way into the middle of a running copy. Steps other than 5
        // are ignored, so both values below are taken while the lines are being copied.
        s.dialogs.onProgress = [&](qint64 step) {
            if (step != 5) // the lines
                return;
            // USER_SESSION variables in Firebird belong to one connection. The switch is therefore
            // visible to this query and not to other users, which is the property this test
            // depends on.
            offHere = own(u"SELECT RDB$GET_CONTEXT('USER_SESSION', 'KV_OFF_T_TEKLIF_SATIR_BU') FROM RDB$DATABASE"_s);
            // The other user writes to 403, which the copy of 402 does not touch. The line is
            // worth 4 x 2.5 = 10, and RETURNING hands back what the trigger made of it.
            otherTotal = kvtest::otherUser(s.fixture.companyPath(), u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, MIKTAR, BIRIM_FIYAT, TEKLIF_KUR) "
                             "VALUES (GEN_ID(GEN_TEKLIF_SATIR_ID, 1), 403, 4, 2.5, 1) RETURNING TUTAR"_s);
        };
        const int r = kvtest::withEditor([&] { click(w, u"Teklif Kopyala"_s); },
                                         [](kv::TFrm_Teklif *e) { e->kaydet(); });
        QVERIFY2(r == QDialog::Accepted, qPrintable(s.dialogs.texts().join(u" / "_s)));
        // A null here would mean that step 5 was not reached or that the switch was not set, and
        // the amounts below would then prove nothing about a copy in progress.
        QVERIFY(!offHere.isNull()); // the step ran while this connection had them off
        QCOMPARE(otherTotal.toDouble(), 10.0);
        // 403 had no lines before, so its total equals the one added line. This shows that the
        // quotation's sum was updated as well as the line's own amount.
        QCOMPARE(s.committed(u"SELECT TOPLAM FROM TEKLIF WHERE ID = 403"_s).toDouble(), 10.0);
        // And they are on again here.
        QVERIFY(own(u"SELECT RDB$GET_CONTEXT('USER_SESSION', 'KV_OFF_T_TEKLIF_SATIR_BU') FROM RDB$DATABASE"_s).isNull());
    }

    // A copy that fails part-way (the database refuses one of its lines) leaves nothing
    // half-made, and the computations are on again.
    void failedCopyLeavesNothing()
    {
        Session s;
        // The bad line must go in before the constraint is added, because afterwards the database
        // would refuse it. Firebird does not check existing rows when a CHECK is added, so 402
        // keeps the line and only its copy fails.
        s.sql(u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_ADI, MIKTAR, BIRIM, TEKLIF_KUR) "
              "VALUES (GEN_ID(GEN_TEKLIF_SATIR_ID, 1), 402, 'Eski', 1, 'BOZUK', 1)"_s);
        // IS DISTINCT FROM treats null as an ordinary value, so lines without a BIRIM still pass
        // and 'BOZUK' alone is refused.
        s.sql(u"ALTER TABLE TEKLIF_SATIR ADD CONSTRAINT CK_TEST_BIRIM CHECK (BIRIM IS DISTINCT FROM 'BOZUK')"_s);
        kv::TFrm_Ana_Form w;
        w.show();
        focus(w, 5, u"T-402"_s);
        // Counted after the bad line is in place and before the command, so any difference later
        // comes from the copy itself.
        const int rows = own(u"SELECT COUNT(*) FROM TEKLIF"_s).toInt();
        const QStringList tables = {u"TEKLIF_SATIR"_s, u"TEKLIF_OPSIYON"_s, u"ODEME_PLANI"_s, u"DOSYALAR"_s,
                                    u"TRESIM"_s};
        QList<int> before;
        for (const QString &t : tables)
            before << own(u"SELECT COUNT(*) FROM %1"_s.arg(t)).toInt();
        const int r = kvtest::withEditor([&] { click(w, u"Teklif Kopyala"_s); }, [](kv::TFrm_Teklif *e) { e->kaydet(); });
        QCOMPARE(r, -2); // the editor never opened
        QVERIFY(s.dialogs.last() && s.dialogs.last()->caption == u"Hata"_s);
        // The user reads a general sentence, while the name of the violated constraint goes into
        // the details. Both are checked, since a different database error would also stop the
        // copy.
        QCOMPARE(s.dialogs.last()->text, u"Kayıt, veri tabanındaki bir kurala uymadığı için kaydedilemedi."_s);
        QVERIFY2(s.dialogs.last()->details.contains(u"CK_TEST_BIRIM"_s), qPrintable(s.dialogs.last()->details));
        QCOMPARE(own(u"SELECT COUNT(*) FROM TEKLIF"_s).toInt(), rows);
        QList<int> after;
        for (const QString &t : tables)
            after << own(u"SELECT COUNT(*) FROM %1"_s.arg(t)).toInt();
        QCOMPARE(after, before);
        // The name of each switch is KV_OFF_ followed by the trigger's name, and null means the
        // trigger works. One left set would keep that computation off for later edits on this
        // connection.
        for (const QString &trigger :
             {u"T_TEKLIF_BU"_s, u"T_TEKLIF_BU1"_s, u"T_TEKLIF_SATIR_BI"_s, u"T_TEKLIF_SATIR_BU"_s})
            QVERIFY2(own(u"SELECT RDB$GET_CONTEXT('USER_SESSION', 'KV_OFF_%1') FROM RDB$DATABASE"_s.arg(trigger))
                         .isNull(),
                     qPrintable(trigger));
    }

    // "Teklif Sil": administrators only, asked first, never an accepted one; children
    // and a whole revision chain go with it.
    void deleteQuotation()
    {
        Session s;
        kv::TFrm_Ana_Form w;
        w.show();
        focus(w, 5, u"T-402"_s);
        // Replies are queued before the command runs, and true means yes. The question is asked
        // first and the accepted status is checked after it, so both messages appear and the row
        // stays.
        s.dialogs.answers = {true};
        click(w, u"Teklif Sil"_s);
        QVERIFY(s.said(u"Dikkat"_s, u"Bu kaydı silmek istiyor musunuz ?"_s, kv::ui::Icon::Warning));
        QVERIFY(s.said(u"Bilgi"_s, u"Kabul edilen teklif silinemez !"_s, kv::ui::Icon::Information));
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF WHERE ID = 402"_s).toInt(), 1);

        // Accepted no longer: it goes, with its lines and side rows, at once.
        s.sql(u"UPDATE TEKLIF SET TEKLIF_SON_DURUM = 'ONAYLANDI' WHERE ID = 402"_s);
        // The new status moves T-402 from the accepted node to the approved one, node 2, so it has
        // to be picked there.
        focus(w, 2, u"T-402"_s);
        // A "no" must leave the quotation alone. The same command is then repeated with "yes", so
        // the two results differ by the answer only.
        s.dialogs.answers = {false};
        click(w, u"Teklif Sil"_s);
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF WHERE ID = 402"_s).toInt(), 1);
        s.dialogs.answers = {true};
        click(w, u"Teklif Sil"_s);
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF WHERE ID = 402"_s).toInt(), 0);
        for (const QString &table :
             {u"TEKLIF_SATIR"_s, u"TEKLIF_OPSIYON"_s, u"ODEME_PLANI"_s, u"DOSYALAR"_s, u"TRESIM"_s})
            QCOMPARE(s.committed(u"SELECT COUNT(*) FROM %1 WHERE TEKLIF_ID = 402"_s.arg(table)).toInt(), 0);
        QVERIFY(!listed().contains(u"T-402"_s));

        // A chained quotation takes its old revisions along.
        s.sql(u"UPDATE TEKLIF SET REVIZYON_ID = 404 WHERE ID IN (404, 405)"_s);
        // 405 has REVIZYON 1 and is not in the list, so only 404 can be picked. Both carry
        // REVIZYON_ID 404, and that shared value is what takes 405 along.
        focus(w, 1, u"T-404"_s);
        s.dialogs.answers = {true};
        click(w, u"Teklif Sil"_s);
        QCOMPARE(s.committed(u"SELECT COUNT(*) FROM TEKLIF WHERE ID IN (404, 405)"_s).toInt(), 0);

        s.dialogs.records.clear();
        focus(w, 0);
        // Empties the list through the command itself; T-401 and T-403 are what is left. The
        // answer is queued again on each turn because each deletion asks once, and first() puts
        // the dataset on a row that still exists.
        while (dm()->Tbl_Teklif_Liste->rowCount() > 0) {
            s.dialogs.answers = {true};
            dm()->Tbl_Teklif_Liste->first();
            click(w, u"Teklif Sil"_s);
        }
        // Cleared so that the message checked next can only come from the command on the empty
        // list, not from the deletions before it.
        s.dialogs.records.clear();
        click(w, u"Teklif Sil"_s);
        QVERIFY(s.said(u"Bilgi"_s, u"Silinecek kayıt bulunumadı !"_s, kv::ui::Icon::Information));
    }

    // A filter that hides every row leaves the dataset on a row the user cannot see:
    // each command behaves as on an empty list, and nothing happens to that row.
    void commandsActOnlyOnTheRowTheListShows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text"); // what the command says on an empty list; empty: nothing
        QTest::newRow("Teklif Sil") << u"Teklif Sil"_s << u"Silinecek kayıt bulunumadı !"_s;
        QTest::newRow("Teklif Düzenle") << u"Teklif Düzenle"_s << u"Değiştirilecek kayıt bulunumadı !"_s;
        QTest::newRow("Teklif İncele") << u"Teklif İncele"_s << u"Kayıt bulunumadı !"_s;
        QTest::newRow("Teklif Kopyala") << u"Teklif Kopyala"_s << u"Kayıt bulunumadı !"_s;
        QTest::newRow("Teklif Revizyon") << u"Teklif Revizyon"_s << u"Kayıt bulunumadı !"_s;
        // The status command stays silent on an empty list, so its expected text is empty and the
        // test skips the message check for this row.
        QTest::newRow("status") << u"Teklif Durumunu Değiştir/İptal Edildi"_s << QString();
    }
    void commandsActOnlyOnTheRowTheListShows()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        Session s;
        kv::TFrm_Ana_Form w;
        w.show();
        // The row is focused while it is still visible. The filter set next matches nothing, which
        // leaves the dataset on T-404 with no row shown in the grid.
        focus(w, 0, u"T-404"_s);
        w.grid(kv::TFrm_Ana_Form::PageTeklif)->setFilterText(u"EVRAK_NO"_s, u"yok-böyle-teklif"_s);
        QCOMPARE(w.grid(kv::TFrm_Ana_Form::PageTeklif)->rowCount(), 0);
        QCOMPARE(dm()->Tbl_Teklif_Liste->value(u"EVRAK_NO"_s).toString(), u"T-404"_s); // hidden, still current
        // These columns reveal a deletion, a copy, a status change or a revision mark alike, so
        // one comparison at the end serves every command in the table.
        const QVariantList before = ownRows(u"SELECT ID, TEKLIF_SON_DURUM, REVIZYON FROM TEKLIF ORDER BY ID"_s);
        // Yes is queued twice, and the editor callback below would save. A command that wrongly
        // went ahead would thus meet no obstacle, and its effect would show in the rows.
        s.dialogs.answers = {true, true};
        const int r = kvtest::withEditor([&] { click(w, command); }, [](kv::TFrm_Teklif *e) { e->kaydet(); });
        QCOMPARE(r, -2); // no editor
        QVERIFY(!s.dialogs.texts().contains(u"Bu kaydı silmek istiyor musunuz ?"_s));
        if (!text.isEmpty())
            QVERIFY2(s.dialogs.texts().contains(text), qPrintable(s.dialogs.texts().join(u" | "_s)));
        QCOMPARE(ownRows(u"SELECT ID, TEKLIF_SON_DURUM, REVIZYON FROM TEKLIF ORDER BY ID"_s), before);
    }

    void deleteAndStatusNeedAnAdministrator()
    {
        Session s(u"ayse"_s);
        kv::TFrm_Ana_Form w;
        w.show();
        // T-404 is Ayşe's own pending quotation, which she may revise. The refusals therefore come
        // from the commands needing an administrator, not from whose row it is.
        focus(w, 1, u"T-404"_s);
        click(w, u"Teklif Sil"_s);
        click(w, u"Teklif Durumunu Değiştir/Onaylandı"_s);
        QCOMPARE(s.dialogs.texts(), (QStringList{u"Yetkiniz Yok !"_s, u"Yetkiniz Yok !"_s}));
        QCOMPARE(s.committed(u"SELECT TEKLIF_SON_DURUM FROM TEKLIF WHERE ID = 404"_s).toString(), u"BEKLEMEDE"_s);
    }

    void statusChange()
    {
        Session s;
        kv::TFrm_Ana_Form w;
        w.show();
        focus(w, 1, u"T-404"_s);
        // The menu entry's text and the stored value differ: "Gönderildi" is written as
        // 'GÖNDERİLDİ', with the Turkish dotted capital İ.
        click(w, u"Teklif Durumunu Değiştir/Gönderildi"_s);
        QCOMPARE(s.committed(u"SELECT TEKLIF_SON_DURUM FROM TEKLIF WHERE ID = 404"_s).toString(), u"GÖNDERİLDİ"_s);
        QCOMPARE(listed(), QStringList{u"T-401"_s}); // gone from "Beklemedeki" at once
        focus(w, 3);
        // T-404 joins T-403 under the sent node. The order is by date, 3 March before 4 March.
        QCOMPARE(listed(), (QStringList{u"T-403"_s, u"T-404"_s}));
    }

    // Two revisions of 401 browsed from the editor of the current row; "Geçerli Teklife Git"
    // comes back to it.
    void revisionChain()
    {
        Session s;
        kv::TFrm_Ana_Form w;
        w.show();
        // Gives 401 a single line before the first revision. With one line added in each revision,
        // the versions end up with 1, 2 and 3 lines and can be told apart by count.
        s.sql(u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_ADI, MIKTAR, BIRIM_FIYAT, TEKLIF_KUR) "
              "VALUES (GEN_ID(GEN_TEKLIF_SATIR_ID, 1), 401, 'İlk', 1, 10, 50)"_s);
        QVariant first, second;
        // The loop goes over the addresses so that each turn stores its new ID in the right
        // variable. The second turn revises the result of the first, not 401 again.
        for (QVariant *made : {&first, &second}) {
            // The number is the same for all versions, yet this finds the right one, because the
            // list holds only rows whose REVIZYON is 0.
            focus(w, 1, u"T-401"_s);
            const int r = kvtest::withEditor([&] { click(w, u"Teklif Revizyon"_s); },
                                             [&](kv::TFrm_Teklif *e) {
                                                 QCOMPARE(e->mode(), kv::TFrm_Teklif::New);
                                                 *made = dm()->Tbl_Teklif->value(u"ID"_s);
                                                 QCOMPARE(dm()->Tbl_Teklif->value(u"EVRAK_NO"_s).toString(), u"T-401"_s);
                                                 e->bosSatirEkle(); // this version's own line
                                                 e->kaydet();
                                             });
            QCOMPARE(r, int(QDialog::Accepted));
        }
        // A revision is one line of the new version's history; the line added after it is another.
        QCOMPARE(ownRows(u"SELECT ISLEM, TABLO, YENI_DEGER FROM DEGISIKLIK_GECMISI WHERE BELGE_ID = %1 "
                         "AND TABLO LIKE 'TEKLIF%' ORDER BY ID"_s.arg(second.toString())),
                 (QVariantList{QVariantList{u"özet"_s, u"TEKLIF"_s,
                                            u"Teklif T-401 revize edildi; önceki hali revizyonlarında saklı"_s},
                               QVariantList{u"ekleme"_s, u"TEKLIF_SATIR"_s, u"1"_s}}));
        // REVIZYON is a flag here, not a counter: 0 on the version in force and 1 on both older
        // ones. REVIZYON_ID is 401, the first version, in all three rows, and the date is filled
        // when a version is replaced, so the newest has none.
        QCOMPARE(ownRows(u"SELECT ID, REVIZYON, REVIZYON_ID, REVIZYON_TARIHI FROM TEKLIF "
                         "WHERE EVRAK_NO = 'T-401' ORDER BY ID"_s),
                 (QVariantList{QVariantList{401, 1, 401, QDate::currentDate()},
                               QVariantList{first, 1, 401, QDate::currentDate()},
                               QVariantList{second, 0, 401, QVariant()}}));
        focus(w, 1);
        QCOMPARE(listed().count(u"T-401"_s), 1);
        // One row is listed for the number, and it is the second revision, so the older versions
        // have left the list.
        QVERIFY(dm()->Tbl_Teklif_Liste->locate(u"ID"_s, second));
        // Each version has its own lines: 1, 2 and 3.
        QCOMPARE(own(u"SELECT COUNT(*) FROM TEKLIF_SATIR WHERE TEKLIF_ID = %1"_s.arg(second.toString())).toInt(), 3);

        kvtest::withEditor([&] { click(w, u"Teklif Düzenle"_s); },
                           [&](kv::TFrm_Teklif *e) {
                               QVERIFY(e->findChild<QPushButton *>(u"Teklife Ait Revizyonlar"_s)->isEnabled());
                               auto *gecerli = e->findChild<QPushButton *>(u"Geçerli Teklife Git"_s);
                               // The editor is on the version in force, so there is nothing to go
                               // back to. The button becomes usable once an older version is
                               // shown.
                               QVERIFY(!gecerli->isEnabled());
                               QVariantList shown;
                               // Must be set before revizyonlar() is called, since it takes the
                               // place of running the list dialog. Other dialogs get 0, and the
                               // value returned for the list is what its caller sees as the
                               // dialog's result.
                               kvtest::s_other = [&](QDialog *d) -> int {
                                   auto *list = qobject_cast<kv::TFrm_Teklif_Revize *>(d);
                                   if (!list)
                                       return 0;
                                   kv::Dataset *ds = dm()->Tbl_Teklif_Revize;
                                   // Collects the IDs by index, which leaves the current row where
                                   // it is; the row to view is chosen explicitly afterwards.
                                   for (int r = 0; r < ds->rowCount(); ++r)
                                       shown << ds->valueAt(r, ds->fieldIndex(u"ID"_s));
                                   ds->first(); // the oldest
                                   list->revizyonTeklifiIncele();
                                   return list->result();
                               };
                               e->revizyonlar();
                               // The version in force is not offered among its own revisions: 401
                               // and the first revision appear, oldest first, and the second does
                               // not.
                               QCOMPARE(shown, (QVariantList{401, first}));
                               // The same editor now shows the chosen version, header and lines
                               // together: 401 with its single line. Going back must restore both,
                               // to the second revision and its 3 lines.
                               QCOMPARE(dm()->Tbl_Teklif->value(u"ID"_s).toInt(), 401);
                               QCOMPARE(dm()->Tbl_Teklif_Satir->rowCount(), 1); // 401's own line
                               QVERIFY(gecerli->isEnabled());
                               e->gecerliTeklifeGit();
                               QCOMPARE(dm()->Tbl_Teklif->value(u"ID"_s), second);
                               QCOMPARE(dm()->Tbl_Teklif_Satir->rowCount(), 3);
                               e->vazgec();
                           });
    }

    // Cancelling the editor after "Teklif Revizyon" leaves the quotation as it was.
    void cancelledRevisionRestoresTheRow()
    {
        Session s;
        kv::TFrm_Ana_Form w;
        w.show();
        focus(w, 1, u"T-401"_s);
        const int rows = own(u"SELECT COUNT(*) FROM TEKLIF"_s).toInt();
        kvtest::withEditor([&] { click(w, u"Teklif Revizyon"_s); }, [](kv::TFrm_Teklif *e) { e->vazgec(); });
        QCOMPARE(own(u"SELECT COUNT(*) FROM TEKLIF"_s).toInt(), rows);
        // Revising marks the old row as replaced and links it to a chain. Cancelling must undo all
        // three values, back to 0 and two nulls, because a row left with REVIZYON 1 would vanish
        // from the list.
        QCOMPARE(ownRows(u"SELECT REVIZYON, REVIZYON_ID, REVIZYON_TARIHI FROM TEKLIF WHERE ID = 401"_s),
                 (QVariantList{QVariantList{0, QVariant(), QVariant()}}));
        QVERIFY(listed().contains(u"T-401"_s));
    }

    // An ordinary user may revise his pending quotations only.
    void revisionRights()
    {
        Session s(u"ayse"_s);
        kv::TFrm_Ana_Form w;
        w.show();
        // T-403 is Ayşe's but already sent, so ownership alone is not enough. T-404 further down
        // is both hers and pending, and there the editor is requested.
        focus(w, 3, u"T-403"_s);
        int opened = 0;
        kv::ui::ModalOpener::setHook([&](QDialog *) { return ++opened, 0; });
        click(w, u"Teklif Revizyon"_s);
        QCOMPARE(opened, 0);
        QVERIFY(s.said(u"Uyarı"_s, u"Yetkiniz Yok !"_s, kv::ui::Icon::Warning));
        // Zero means the refusal came before the old version was marked as replaced.
        QCOMPARE(s.committed(u"SELECT REVIZYON FROM TEKLIF WHERE ID = 403"_s).toInt(), 0);
        focus(w, 1, u"T-404"_s);
        click(w, u"Teklif Revizyon"_s);
        QCOMPARE(opened, 1);
        kv::ui::ModalOpener::setHook({});
    }
    // A long list shows its first screenful at once and reads the rest in the background:
    // a command meanwhile acts on the row the user sees, the arriving rows never move,
    // repeat or drop a shown row, and the sort chosen meanwhile applies once all are in.
    void backgroundReadingKeepsTheUsersRow()
    {
        // 700 more pending quotations, one a day, numbered B-5001...
        kvtest::QuotationSession s(u"yonetici"_s, QStringList(kListData) << QStringList{
                  u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, "
                   "UYGULANAN_KUR, TEKLIF_SON_DURUM, SATIS_TEMSILCISI) "
                   "SELECT 5000 + N, 1, 0, 'B-' || (5000 + N), DATEADD(N DAY TO DATE '2020-01-01'), 2, 'TL', 1, "
                   "'BEKLEMEDE', 'Sistem Yöneticisi' FROM (SELECT ROW_NUMBER() OVER () AS N "
                   "FROM RDB$TYPES A CROSS JOIN RDB$TYPES B ROWS 700)"_s});
        // This test builds the base session directly to pass in the extra rows, so it has to do
        // the registration that Session otherwise does.
        kv::teklif::registerOpeners();
        kv::TFrm_Ana_Form w;
        w.show();
        kv::Dataset *list = dm()->Tbl_Teklif_Liste;
        kv::ui::DataGrid *grid = w.grid(kv::TFrm_Ana_Form::PageTeklif);
        // Guards the premise: if all rows had been read by now, the checks on a command during
        // reading would test nothing.
        QVERIFY(list->isFetching());
        const int firstScreen = list->rowCount();
        // The lower bound makes sure that row 30, used below, is already there. The upper one is
        // the full count, 700 added quotations plus T-401 and T-404.
        QVERIFY(firstScreen > 30 && firstScreen < 702);
        QCOMPARE(grid->footerText(u"TEKLIF_SON_DURUM"_s), u"Okunuyor…"_s);

        grid->sortBy(u"EVRAK_NO"_s, Qt::DescendingOrder); // waits for every row
        QVERIFY(grid->setCurrentSourceRow(30));
        // The sort was requested but is still waiting, so view row 30 and dataset row 30 are the
        // same. Had it been applied already, the two positions would differ.
        QCOMPARE(grid->view()->currentIndex().row(), 30);
        // The row is remembered by its ID, because its position changes once the sort is applied.
        const qint64 seen = list->valueAt(30, list->fieldIndex(u"ID"_s)).toLongLong();
        qint64 opened = 0;
        // Records which quotation the editor was about to show, then returns 0 in place of running
        // it.
        kv::ui::ModalOpener::setHook([&](QDialog *) { return opened = dm()->Tbl_Teklif->value(u"ID"_s).toLongLong(), 0; });
        click(w, u"Teklif İncele"_s);
        // The hook holds a reference to the local variable opened, so it is taken out as soon as
        // the command is over.
        kv::ui::ModalOpener::setHook({});
        QCOMPARE(opened, seen);

        // The waiting macro keeps processing events, which lets the background reading go on. It
        // gives up after 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!list->isFetching(), 20000);
        QList<qint64> ids;
        for (int r = 0; r < list->rowCount(); ++r)
            ids << list->valueAt(r, list->fieldIndex(u"ID"_s)).toLongLong();
        QList<qint64> expected;
        // The expected order comes from the database in one query. Comparing whole lists finds a
        // missing, repeated or misplaced row, which a count of 702 alone would not.
        for (const QVariantList &row : kvtest::ownRows(
                 u"SELECT ID FROM TEKLIF WHERE ISLEM_TIPI = 1 AND REVIZYON = 0 AND TEKLIF_SON_DURUM = 'BEKLEMEDE' "
                 "ORDER BY TARIH, ID"_s))
            expected << row.at(0).toLongLong();
        QCOMPARE(ids.size(), 702);
        QCOMPARE(ids, expected);
        QCOMPARE(dm()->Tbl_Teklif_Liste->value(u"ID"_s).toLongLong(), seen);
        // The dataset's current row and the grid's are checked separately, since the arriving rows
        // could move one without the other.
        QCOMPARE(list->valueAt(grid->currentSourceRow(), list->fieldIndex(u"ID"_s)).toLongLong(), seen);
        // The waiting sort applies in the turn after the last rows.
        QTRY_COMPARE(grid->footerText(u"TEKLIF_SON_DURUM"_s), u"702"_s);
        // The sort has changed positions in the view, but the selection must follow the record and
        // not stay at the old place.
        QCOMPARE(list->valueAt(grid->currentSourceRow(), list->fieldIndex(u"ID"_s)).toLongLong(), seen);
        // The view's first row is translated to a dataset row through SourceRowRole, since the
        // sort reorders the view and not the dataset. In descending order T-404 comes before T-401
        // and all the B- numbers.
        const int top = grid->view()->model()->index(0, 0).data(kv::ui::SourceRowRole).toInt();
        QCOMPARE(list->valueAt(top, list->fieldIndex(u"EVRAK_NO"_s)).toString(), u"T-404"_s);
        // The numbers' order was put together a slice at a time: every row in it, in order.
        QCollator tr{QLocale(QLocale::Turkish, QLocale::Turkey)};
        QAbstractItemModel *shown = grid->view()->model();
        QCOMPARE(shown->rowCount(), 702);
        QString previous;
        // Comparing neighbours is enough to show the whole order: with a Turkish collator, a
        // previous number must not sort below the one after it. Row 0 has no predecessor and is
        // let through.
        for (int r = 0; r < shown->rowCount(); ++r) {
            const int source = shown->index(r, 0).data(kv::ui::SourceRowRole).toInt();
            const QString no = list->valueAt(source, list->fieldIndex(u"EVRAK_NO"_s)).toString();
            QVERIFY2(r == 0 || tr.compare(previous, no) >= 0, qPrintable(previous + u" / "_s + no));
            previous = no;
        }
    }
};

// Supplies main() and runs the private slots as tests. The class with Q_OBJECT is declared in this
// source file and not in a header, so its generated moc code has to be included after it.
QTEST_MAIN(TestTeklifListe)
#include "test_teklif_liste.moc"
