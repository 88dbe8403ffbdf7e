// The change history of quotations and orders, written by the company database: what
// each kind of edit records, by whom, what it leaves out, and that nobody rewrites it.

#include "TestSupport.h"

#include "data/CompanySchema.h"
#include "data/History.h"
#include "data/datamodul.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Customers 1 and 2; quotation 401 of customer 1 with lines 601 and 602; order 501 with
// line 701 of 5 pieces. Committed before any test edits, so edits are recorded one by one.
const QStringList kSeed = {
    u"INSERT INTO REHBER (ID, UNVANI) VALUES (1, 'Işık Elektrik')"_s,
    u"INSERT INTO REHBER (ID, UNVANI) VALUES (2, 'Çınar Yapı')"_s,
    u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, "
    "TEKLIF_SON_DURUM, TEKLIFIN_KONUSU) VALUES (401, 1, 0, 'T-401', 1, 'TL', 1, 'BEKLEMEDE', 'Aydınlatma')"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_KODU, STOK_ADI, MIKTAR, BIRIM, BIRIM_FIYAT, KDV_ORANI, "
    "TEKLIF_KUR, TEKLIF_PARA_BIRIMI, PARA_BIRIMI) VALUES (601, 401, 'K-1', 'Kablo', 1, 'mt', 10, 20, 1, 'TL', 'TL')"_s,
    u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_ADI, MIKTAR, BIRIM, BIRIM_FIYAT, KDV_ORANI, TEKLIF_KUR, "
    "TEKLIF_PARA_BIRIMI, PARA_BIRIMI) VALUES (602, 401, 'Montaj', 1, 'adet', 250, 20, 1, 'TL', 'TL')"_s,
    u"INSERT INTO SIPARIS (ID, ISLEM_TIPI, EVRAK_NO, CARI_KART_ID, PARA_BIRIMI, UYGULANAN_KUR, KAPANDI) "
    "VALUES (501, 1, 'S-501', 1, 'TL', 1, '1')"_s,
    u"INSERT INTO SIPARIS_SATIR (ID, SIPARIS_ID, STOK_KODU, STOK_ADI, MIKTAR, BIRIM, BIRIM_FIYAT, SIPARIS_KUR, "
    "SIPARIS_PARA_BIRIMI, PARA_BIRIMI) VALUES (701, 501, 'K-1', 'Kablo', 5, 'mt', 10, 1, 'TL', 'TL')"_s,
};

void run(kv::TFrm_DataModule &dm, const QString &sql)
{
    dm.Tbl_Tmp->setSql(sql);
    dm.Tbl_Tmp->execute();
}

void seed(kv::TFrm_DataModule &dm)
{
    for (const QString &sql : kSeed)
        run(dm, sql);
    dm.IBTransaction.commitRetaining();
}

// A statement's rows as "a|b|c" lines, on the module's own transaction.
QStringList rows(kv::TFrm_DataModule &dm, const QString &sql)
{
    fb::Statement st(dm.IBDatabase, dm.IBTransaction, sql);
    st.open();
    QStringList out;
    while (st.fetch()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << st.value(i).toString();
        out << cells.join(u'|');
    }
    return out;
}

qint64 lastHistoryId(kv::TFrm_DataModule &dm)
{
    const QStringList r = rows(dm, u"SELECT COALESCE(MAX(ID), 0) FROM DEGISIKLIK_GECMISI"_s);
    return r.value(0).toLongLong();
}

// The rows written since `after`, oldest first: table|action|column|before|after|position|product|user.
QStringList historySince(kv::TFrm_DataModule &dm, qint64 after)
{
    return rows(dm, u"SELECT TABLO, ISLEM, ALAN, ESKI_DEGER, YENI_DEGER, SIRA, URUN, KULLANICI "
                    "FROM DEGISIKLIK_GECMISI WHERE ID > %1 ORDER BY ID"_s.arg(after));
}

void openQuotation(kv::TFrm_DataModule &dm)
{
    kv::Dataset *h = dm.Tbl_Teklif;
    h->close();
    h->setSelectSql(kv::TFrm_DataModule::headerSelect(u"TEKLIF"_s) + u" WHERE T.ID = :ID"_s);
    h->setParam(u"ID"_s, 401);
    h->open();
    dm.Tbl_Teklif_Satir->open();
}

void editLine(kv::TFrm_DataModule &dm, qint64 id, const QString &field, const QVariant &value)
{
    kv::Dataset *l = dm.Tbl_Teklif_Satir;
    if (!l->locate(u"ID"_s, id))
        throw std::runtime_error("line not shown");
    l->setValue(field, value);
    l->post();
}

void editHeader(kv::TFrm_DataModule &dm, const QString &field, const QVariant &value)
{
    dm.Tbl_Teklif->setValue(field, value);
    dm.Tbl_Teklif->post();
}

// History row -1, as if written three years ago (the date put in with the guard off), and
// a keeping period of two years: the next clean-up removes it.
void addExpiredRow(kv::TFrm_DataModule &dm)
{
    run(dm, u"ALTER TRIGGER T_DEGISIKLIK_GECMISI_BI INACTIVE"_s);
    dm.IBTransaction.commitRetaining();
    run(dm, u"INSERT INTO DEGISIKLIK_GECMISI (ID, TARIH, TABLO, BELGE_ID, ISLEM) "
            "VALUES (-1, DATEADD(-3 YEAR TO CURRENT_TIMESTAMP), 'TEKLIF', 401, 'değişiklik')"_s);
    run(dm, u"ALTER TRIGGER T_DEGISIKLIK_GECMISI_BI ACTIVE"_s);
    run(dm, u"UPDATE TANIMLAR SET GECMIS_SAKLAMA_AY = 24"_s);
    dm.IBTransaction.commitRetaining();
}

class History : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = kvtest::makeCompanyDatabase(tmp.path());
        dm.connectToPath(kvtest::embedded(path));
        dm.setSessionUser(u"Ayşe Demir"_s);
        seed(dm);
        openQuotation(dm);
    }

    kvtest::TempFolder tmp;
    QString path;
    kv::TFrm_DataModule dm;
};

struct EditCase
{
    const char *name;
    std::function<void(kv::TFrm_DataModule &)> edit;
    QStringList expected;
};

// Each kind of edit, made as the editors make it, gives exactly these rows: the entered
// value before and after, never the amounts and totals the database computes from it.
TEST_F(History, EachKindOfEditRecordsTheEnteredValuesOnly)
{
    const QString u = u"|Ayşe Demir"_s;
    const QList<EditCase> cases = {
        {"header field",
         [](auto &d) { editHeader(d, u"TEKLIFIN_KONUSU"_s, u"Güneş paneli"_s); },
         {u"TEKLIF|değişiklik|TEKLIFIN_KONUSU|Aydınlatma|Güneş paneli||"_s + u}},
        {"customer by name",
         [](auto &d) { editHeader(d, u"CARI_KART_ID"_s, 2); },
         {u"TEKLIF|değişiklik|CARI_KART_ID|Işık Elektrik|Çınar Yapı||"_s + u}},
        {"line quantity",
         [](auto &d) { editLine(d, 601, u"MIKTAR"_s, 2.5); },
         {u"TEKLIF_SATIR|değişiklik|MIKTAR|1|2,5|1|K-1 Kablo"_s + u}},
        {"line price",
         [](auto &d) { editLine(d, 602, u"BIRIM_FIYAT"_s, 262.75); },
         {u"TEKLIF_SATIR|değişiklik|BIRIM_FIYAT|250|262,75|2|Montaj"_s + u}},
        {"status",
         [](auto &d) { editHeader(d, u"TEKLIF_SON_DURUM"_s, u"ONAYLANDI"_s); },
         {u"TEKLIF|değişiklik|TEKLIF_SON_DURUM|BEKLEMEDE|ONAYLANDI||"_s + u}},
        {"long text, without its content",
         [](auto &d) { editHeader(d, u"NOTLAR"_s, u"Gizli pazarlık notu"_s); },
         {u"TEKLIF|değişiklik|NOTLAR||değiştirildi||"_s + u}},
        {"document discount rate, its amount following",
         [](auto &d) { editHeader(d, u"DIP_ISKONTO_ORANI"_s, 5.0); },
         {u"TEKLIF|değişiklik|DIP_ISKONTO_ORANI||5||"_s + u}},
        {"line delete",
         [](auto &d) {
             d.Tbl_Teklif_Satir->locate(u"ID"_s, 602);
             d.Tbl_Teklif_Satir->remove();
         },
         {u"TEKLIF_SATIR|silme||1 adet × 262,75 TL||2|Montaj"_s + u}},
        {"line added",
         [](auto &d) {
             kv::Dataset *l = d.Tbl_Teklif_Satir;
             l->append();
             l->setValue(u"TEKLIF_ID"_s, 401);
             l->setValue(u"STOK_ADI"_s, u"Pano"_s);
             l->setValue(u"MIKTAR"_s, 3.0);
             l->setValue(u"BIRIM_FIYAT"_s, 100.0);
             l->setValue(u"TEKLIF_PARA_BIRIMI"_s, u"TL"_s);
             l->setValue(u"TEKLIF_KUR"_s, 1.0);
             l->post();
         },
         {u"TEKLIF_SATIR|ekleme|||3 × 100|2|Pano"_s + u}},
        {"delivery, the line's delivered quantity and state left to the database",
         [](auto &d) {
             run(d, u"INSERT INTO SIPARIS_TESLIMAT (ID, SIPARIS_ID, SIPARIS_SATIR_ID, STOK_KODU, STOK_ADI, MIKTAR, "
                    "TARIH) VALUES (GEN_ID(GEN_SIPARIS_TESLIMAT_ID, 1), 501, 701, 'K-1', 'Kablo', 5, '2026-03-02')"_s);
             // The delivery closed the line through the database: not recorded.
             EXPECT_EQ(rows(d, u"SELECT STATU FROM SIPARIS_SATIR WHERE ID = 701"_s), QStringList{u"2"_s});
         },
         {u"SIPARIS_TESLIMAT|ekleme|||5||K-1 Kablo"_s + u}},
        {"order payment plan",
         [](auto &d) {
             run(d, u"INSERT INTO SIPARIS_ODEME_PLANI (ID, SIPARIS_ID, VADE_TARIHI, ACIKLAMA, TUTAR) "
                    "VALUES (GEN_ID(GEN_SIPARIS_ODEME_PLANI_ID, 1), 501, '2026-04-30', 'Kalan', 1500.5)"_s);
         },
         {u"SIPARIS_ODEME_PLANI|ekleme|||1500,5||30.04.2026"_s + u}},
        {"order status",
         [](auto &d) { run(d, u"UPDATE SIPARIS SET KAPANDI = '5' WHERE ID = 501"_s); },
         {u"SIPARIS|değişiklik|KAPANDI|1|5||"_s + u}},
        {"order deleted: one row, its lines and deliveries go with it",
         [](auto &d) { run(d, u"DELETE FROM SIPARIS WHERE ID = 501"_s); },
         {u"SIPARIS|silme||S-501|||"_s + u}},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 mark = lastHistoryId(dm);
        c.edit(dm);
        dm.IBTransaction.commitRetaining();
        EXPECT_EQ(historySince(dm, mark), c.expected);
    }
    // The quantity edit did change the computed amounts, which are not in the history.
    EXPECT_EQ(rows(dm, u"SELECT TUTAR FROM TEKLIF_SATIR WHERE ID = 601"_s), QStringList{u"25"_s});
}

// The editor's list: where (header or line with its product), what (a caption, a
// sentence for a status change or a removed line), before and after, newest first.
TEST_F(History, TheDocumentsListSaysWhereAndWhatInTurkish)
{
    editHeader(dm, u"TEKLIF_SON_DURUM"_s, u"KABUL EDİLDİ"_s);
    editLine(dm, 601, u"MIKTAR"_s, 4.0);
    dm.Tbl_Teklif_Satir->locate(u"ID"_s, 602);
    dm.Tbl_Teklif_Satir->remove();
    run(dm, u"UPDATE SIPARIS SET KAPANDI = '2' WHERE ID = 501"_s);
    dm.IBTransaction.commitRetaining();

    kv::Dataset *list = dm.Tbl_Teklif_Gecmis;
    list->setParam(u"ID"_s, 401);
    list->open();
    QStringList shown;
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : {u"KULLANICI"_s, u"NEREDE"_s, u"NE"_s, u"ONCEKI"_s, u"SONRAKI"_s})
            cells << list->valueAt(r, list->fieldIndex(f)).toString();
        shown << cells.join(u'|');
    }
    EXPECT_EQ(
        shown,
        (QStringList{
            u"Ayşe Demir|2. satır: Montaj|Satır silindi|1 adet × 250 TL|"_s,
            u"Ayşe Demir|1. satır: K-1 Kablo|Miktar|1|4"_s,
            u"Ayşe Demir|Başlık|Durum Beklemede iken Kabul Edildi olarak değiştirildi.|BEKLEMEDE|KABUL EDİLDİ"_s,
            u"Ayşe Demir|Başlık|Teklif oluşturuldu||T-401"_s,
        }))
        << "the order's status change belongs to the order's list";

    kv::Dataset *orders = dm.Tbl_Siparis_Gecmis;
    orders->setParam(u"ID"_s, 501);
    orders->open();
    ASSERT_EQ(orders->rowCount(), 2);
    EXPECT_EQ(orders->valueAt(0, orders->fieldIndex(u"NE"_s)).toString(),
              u"Durum Bekliyor iken Onaylandı olarak değiştirildi."_s);
    EXPECT_EQ(orders->valueAt(1, orders->fieldIndex(u"NE"_s)).toString(), u"Sipariş oluşturuldu"_s);
}

// A document made in one transaction is one row, however much it was edited before the
// first save; once saved, each edit is recorded again.
TEST_F(History, ANewDocumentIsOneRowUntilItIsSaved)
{
    const qint64 mark = lastHistoryId(dm);
    run(dm, u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, PARA_BIRIMI, UYGULANAN_KUR) VALUES (900, 1, 'TL', 1)"_s);
    run(dm, u"UPDATE TEKLIF SET EVRAK_NO = 'T-900', TEKLIFIN_KONUSU = 'Pano' WHERE ID = 900"_s);
    run(dm, u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_ADI, MIKTAR, BIRIM_FIYAT, TEKLIF_KUR) "
            "VALUES (950, 900, 'Sigorta', 2, 5, 1)"_s);
    run(dm, u"UPDATE TEKLIF_SATIR SET MIKTAR = 3 WHERE ID = 950"_s);
    dm.IBTransaction.commitRetaining();
    EXPECT_EQ(historySince(dm, mark), QStringList{u"TEKLIF|ekleme||||||Ayşe Demir"_s});

    run(dm, u"UPDATE TEKLIF_SATIR SET MIKTAR = 4 WHERE ID = 950"_s);
    dm.IBTransaction.commitRetaining();
    EXPECT_EQ(historySince(dm, mark).mid(1),
              QStringList{u"TEKLIF_SATIR|değişiklik|MIKTAR|3|4|1|Sigorta|Ayşe Demir"_s});
}

// A copy writes its rows with the recording off and one summary row at the end; the
// next edit is recorded again. Without a name the database user is recorded.
TEST_F(History, ABatchIsOneSummaryRow)
{
    const qint64 mark = lastHistoryId(dm);
    {
        kv::history::Batch batch(*dm.Tbl_Tmp1);
        run(dm, u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, EVRAK_NO, PARA_BIRIMI, UYGULANAN_KUR) "
                "SELECT 402, ISLEM_TIPI, 'T-402', PARA_BIRIMI, UYGULANAN_KUR FROM TEKLIF WHERE ID = 401"_s);
        run(dm,
            u"INSERT INTO TEKLIF_SATIR (ID, TEKLIF_ID, STOK_ADI, MIKTAR, BIRIM_FIYAT, TEKLIF_KUR) "
            "SELECT ID + 100, 402, STOK_ADI, MIKTAR, BIRIM_FIYAT, TEKLIF_KUR FROM TEKLIF_SATIR WHERE TEKLIF_ID = 401"_s);
        batch.finish(*dm.Tbl_Tmp, u"TEKLIF"_s, 402, kv::history::copiedFrom(u"Teklif"_s, u"T-401"_s));
    }
    dm.IBTransaction.commitRetaining();
    EXPECT_EQ(historySince(dm, mark),
              QStringList{u"TEKLIF|özet|||Teklif T-401'den kopyalandı|||Ayşe Demir"_s});

    dm.setSessionUser({});
    run(dm, u"UPDATE TEKLIF_SATIR SET MIKTAR = 7 WHERE ID = 701"_s);
    dm.IBTransaction.commitRetaining();
    EXPECT_EQ(historySince(dm, mark).mid(1),
              QStringList{u"TEKLIF_SATIR|değişiklik|MIKTAR|1|7|1|Kablo|SYSDBA"_s});
}

// Nobody changes history; rows go only by the cleanup, once older than the kept period.
TEST_F(History, RowsAreNeverChangedAndGoOnlyWhenTheirTimeIsUp)
{
    editHeader(dm, u"TEKLIFIN_KONUSU"_s, u"Güneş paneli"_s);
    dm.IBTransaction.commitRetaining();
    const qint64 today = lastHistoryId(dm);
    const auto refused = [&](const QString &sql) {
        try {
            run(dm, sql);
            return QString();
        } catch (const fb::Error &e) {
            return e.message();
        }
    };
    EXPECT_TRUE(
        refused(u"UPDATE DEGISIKLIK_GECMISI SET YENI_DEGER = 'Aydınlatma'"_s).contains(u"değiştirilemez"_s));
    EXPECT_TRUE(refused(u"DELETE FROM DEGISIKLIK_GECMISI"_s).contains(u"silinemez"_s));
    // Nor can a row be written in the past or in someone else's name.
    run(dm, u"INSERT INTO DEGISIKLIK_GECMISI (ID, TARIH, KULLANICI, VT_KULLANICI, TABLO, BELGE_ID, ISLEM) "
            "VALUES (1, '2001-01-01', 'Başkası', 'BASKASI', 'TEKLIF', 401, 'değişiklik')"_s);
    EXPECT_EQ(
        rows(dm,
             u"SELECT KULLANICI, VT_KULLANICI, CAST(TARIH AS DATE) = CURRENT_DATE FROM DEGISIKLIK_GECMISI "
             "WHERE ID > %1"_s.arg(today)),
        QStringList{u"Ayşe Demir|SYSDBA|true"_s});
    dm.IBTransaction.rollbackRetaining();

    // Kept for ever by default: the cleanup removes nothing.
    EXPECT_EQ(kv::history::cleanUp(dm.IBTransaction), 0);
    addExpiredRow(dm);
    EXPECT_TRUE(refused(u"DELETE FROM DEGISIKLIK_GECMISI WHERE ID = -1"_s).contains(u"silinemez"_s))
        << "only the cleanup removes even an expired row";
    EXPECT_EQ(kv::history::cleanUp(dm.IBTransaction), 1);
    dm.IBTransaction.commitRetaining();
    EXPECT_EQ(rows(dm, u"SELECT COUNT(*) FROM DEGISIKLIK_GECMISI WHERE ID = -1"_s), QStringList{u"0"_s});
    EXPECT_EQ(rows(dm, u"SELECT COUNT(*) FROM DEGISIKLIK_GECMISI WHERE ID = %1"_s.arg(today)),
              QStringList{u"1"_s});
}

// Signing in names the history's user and removes expired rows in the connection's first
// question; a clean-up another user holds up at that moment leaves the sign-in working.
TEST_F(History, ASignInNamesItsUserAndCleansUpInItsFirstQuestion)
{
    addExpiredRow(dm);

    for (const bool heldUp : {true, false}) {
        SCOPED_TRACE(heldUp ? "clean-up held up by another user" : "clean-up free");
        // Another user's clean-up in progress holds the expired row.
        if (heldUp)
            ASSERT_EQ(kv::history::cleanUp(dm.IBTransaction), 1);
        kv::TFrm_DataModule other;
        other.setSessionUser(u"Mehmet Kaya"_s);
        other.connectToPath(kvtest::embedded(path));
        if (heldUp)
            dm.IBTransaction.rollbackRetaining();
        EXPECT_EQ(rows(dm, u"SELECT COUNT(*) FROM DEGISIKLIK_GECMISI WHERE ID = -1"_s),
                  QStringList{heldUp ? u"1"_s : u"0"_s});
        const qint64 before = lastHistoryId(dm);
        openQuotation(other);
        editHeader(other, u"TEKLIFIN_KONUSU"_s, heldUp ? u"Rüzgâr türbini"_s : u"Güneş paneli"_s);
        other.IBTransaction.commitRetaining();
        dm.IBTransaction.commitRetaining();
        EXPECT_EQ(rows(dm, u"SELECT KULLANICI FROM DEGISIKLIK_GECMISI WHERE ID > %1"_s.arg(before)),
                  QStringList{u"Mehmet Kaya"_s});
        other.disconnect();
    }
    // The question itself does it on a current database: the sign-in's slower way for an
    // older one would hide a question that stopped doing it.
    fb::Transaction tr(dm.IBDatabase);
    const kv::SessionStart c = kv::startCompanySession(tr, u"Mehmet Kaya"_s);
    EXPECT_TRUE(c.isCompany);
    EXPECT_EQ(c.version, kv::companySchemaVersion());
    EXPECT_TRUE(c.started);
    EXPECT_EQ(c.historyRemoved, 0);
    tr.rollback();
}

TEST(HistoryTexts, DocumentNumbersTakeTheSuffixTheirLastWordCalls)
{
    const QList<QPair<QString, QString>> cases = {
        {u"000041"_s, u"000041'den"_s},
        {u"000040"_s, u"000040'tan"_s},
        {u"T-2030"_s, u"T-2030'dan"_s},
        {u"6"_s, u"6'dan"_s},
        {u"53"_s, u"53'ten"_s},
        {u"100"_s, u"100'den"_s},
        {u"0"_s, u"0'dan"_s},
        {u"12000"_s, u"12000'den"_s},
        {u"3000000"_s, u"3000000'dan"_s},
        {u"2027/07"_s, u"2027/07'den"_s},
        {u"ABC"_s, u"ABC belgesinden"_s},
    };
    for (const auto &[number, expected] : cases)
        EXPECT_EQ(kv::history::fromNumber(number), expected) << number.toStdString();
    EXPECT_EQ(kv::history::linesFrom(u"Teklif"_s, {{u"000041"_s, 12}, {u"000043"_s, 1}}),
              u"Teklif 000041'den 12 satır, 000043'ten 1 satır aktarıldı"_s);
}

// Two users through the server on one quotation: each change under its author's name.
TEST(HistoryServer, TwoUsersEditingOneQuotationAreEachNamed)
{
    if (!kvtest::serverAvailable())
        GTEST_SKIP() << "no test server configured (./test.sh starts one)";
    const QString file = kvtest::makeCompanyDatabase(
        kvtest::serverFolder(), u"gecmis_%1.fdb"_s.arg(QRandomGenerator::global()->generate()));
    kvtest::shareWithServer(file);
    const auto removeFile = qScopeGuard([&] { QFile::remove(file); });
    {
        kv::TFrm_DataModule a, b;
        a.connectToPath(kvtest::server(file));
        b.connectToPath(kvtest::server(file));
        a.setSessionUser(u"Ayşe Demir"_s);
        b.setSessionUser(u"Mehmet Kaya"_s);
        seed(a);
        openQuotation(a);
        openQuotation(b);
        const qint64 mark = lastHistoryId(a);

        editHeader(a, u"TEKLIFIN_KONUSU"_s, u"Güneş paneli"_s);
        a.IBTransaction.commitRetaining();
        editHeader(b, u"TESLIM_YERI"_s, u"Depo"_s);
        b.IBTransaction.commitRetaining();
        editLine(a, 601, u"MIKTAR"_s, 3.0);
        a.IBTransaction.commitRetaining();
        editLine(b, 601, u"ISK_1"_s, 10.0);
        b.IBTransaction.commitRetaining();
        editHeader(b, u"TEKLIF_SON_DURUM"_s, u"GÖNDERİLDİ"_s);
        b.IBTransaction.commitRetaining();

        EXPECT_EQ(historySince(a, mark),
                  (QStringList{
                      u"TEKLIF|değişiklik|TEKLIFIN_KONUSU|Aydınlatma|Güneş paneli|||Ayşe Demir"_s,
                      u"TEKLIF|değişiklik|TESLIM_YERI||Depo|||Mehmet Kaya"_s,
                      u"TEKLIF_SATIR|değişiklik|MIKTAR|1|3|1|K-1 Kablo|Ayşe Demir"_s,
                      u"TEKLIF_SATIR|değişiklik|ISK_1||10|1|K-1 Kablo|Mehmet Kaya"_s,
                      u"TEKLIF|değişiklik|TEKLIF_SON_DURUM|BEKLEMEDE|GÖNDERİLDİ|||Mehmet Kaya"_s,
                  }));
        a.disconnect();
        b.disconnect();
    }
}

} // namespace
