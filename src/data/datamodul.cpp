/*
 * Holds one company connection, its transactions and the named datasets the program works with.
 * The constructor defines the datasets without opening them; which transaction each gets decides
 * what is committed or rolled back together. connectToPath attaches and checks the database before
 * any dataset may use it, and disconnect, abandonConnection and reconnect end or renew that
 * connection by walking the lists of datasets and transactions. openKeptLookups keeps lookup
 * tables open between documents and rereads them when their contents have changed. The session
 * user's name is applied once for each connection.
 */
#include "data/datamodul.h"

#include "data/CompanyDatabases.h"
#include "data/CompanySchema.h"
#include "data/History.h"
#include "data/TriggerSwitch.h"
#include "data/UserAccounts.h"
#include "fb/SqlParams.h"
#include "fb/Statement.h"

using namespace Qt::StringLiterals;

namespace kv {

// Starts as null and is not set by the constructor, so whoever creates the module has to assign it
// before it is used.
TFrm_DataModule *Frm_DataModule = nullptr;

namespace {
// More rows than a maximised list shows at once.
constexpr int kFirstScreenRows = 150;

// Product columns that sit beside a line: the three prices with their currencies.
const QString kLinePrices =
    u"S.SATIS_FIYAT, S.SATIS_FIYAT_DOVIZ, S.ALIS_FIYAT, S.ALIS_FIYAT_DOVIZ, S.LISTE_FIYAT, S.LISTE_FIYAT_DOVIZ"_s;

// Customer and currency columns beside a document header.
const QString kHeaderJoins =
    u"D.DOVIZ_SIMGE, R.UNVANI, R.TEL_NO_1, R.FAKS_NO, R.GSM_NO, R.ADRES_1, R.ADRES_2, R.EMAIL, R.IL, R.ILCE, "
    "R.FATURA_UNVANI, R.FATURA_ADRESI, R.FATURA_ADRES_DEVAMI, R.VERGI_DAIRESI, R.VERGI_NO"_s;

// A document header with its customer's and currency's columns beside it.
QString headerSql(const QString &table)
{
    // The outer joins keep a document whose customer or currency is missing; those columns are
    // then null. There is no WHERE, so as it stands the statement covers the whole table. A
    // condition added to it has to use the alias T, since ID exists in more than one of the joined
    // tables.
    return u"SELECT T.*, "_s + kHeaderJoins + u" FROM "_s + table
           + u" T LEFT OUTER JOIN REHBER R ON T.CARI_KART_ID = R.ID LEFT OUTER JOIN DOVIZ D ON T.PARA_BIRIMI = D.KOD"_s;
}

// Document lines with their product's three prices, for one document.
QString linesSql(const QString &table, const QString &docColumn)
{
    // :ID is the document's ID, supplied through the master link set in the constructor. SIRA
    // gives the lines their order in the document. A line without a matching product stays, with
    // null prices.
    return u"SELECT L.*, "_s + kLinePrices + u" FROM "_s + table
           + u" L LEFT OUTER JOIN STOK_KARTI S ON L.STOK_KART_ID = S.ID WHERE L."_s + docColumn
           + u" = :ID ORDER BY L.SIRA"_s;
}

} // namespace

QString TFrm_DataModule::headerSelect(const QString &table) { return headerSql(table); }

// Comes without a WHERE or an order, so whoever prints one document adds them, using the alias TS
// for the line. Its columns are those of the line plus product texts, pictures, group name and
// currency symbol.
QString TFrm_DataModule::preparedLinesSelect(const QString &table)
{
    return u"SELECT TS.*, "_s + kLinePrices
           + u", S.OZELLIKLERI, S.TEKNIK_OZELLIK, S.KULLANIM_KLAVUZU, S.KURULUM_KLAVUZU, "
             "S.URETICI_RESIM, S.MARKA, S.MODEL, S.RESIM, G.PR_NAME AS URUN_GRUBU, D.DOVIZ_SIMGE FROM "_s
           + table
           + u" TS LEFT OUTER JOIN STOK_KARTI S ON TS.STOK_KART_ID = S.ID "
             "LEFT OUTER JOIN STOK_GRUP G ON S.GRUP_ID = G.PR_ID "
             "LEFT OUTER JOIN DOVIZ D ON TS.PARA_BIRIMI = D.KOD"_s;
}

Dataset *TFrm_DataModule::make(const QString &name, fb::Transaction &tr, const QString &sql, const QString &table,
                               const QString &generator, const QString &key)
{
    auto *ds = new Dataset(name, this);
    ds->setConnection(&IBDatabase, &tr);
    ds->setSelectSql(sql);
    ds->setUpdateTable(table);
    ds->setGenerator(generator);
    ds->setKeyField(key);
    // This list is what disconnect, abandonConnection, dataset() and the destructor go by. A
    // dataset made without this function would keep its statements past the end of the connection.
    m_datasets << ds;
    return ds;
}

// The transactions take IBDatabase in their constructors, so it has to be declared ahead of them
// in the class. The two numberings start with a null dataset because Tbl_Tanimlar does not exist
// yet; they are replaced at the end. In the body a master must be made before the details that
// link to it.
TFrm_DataModule::TFrm_DataModule(QObject *parent)
    : QObject(parent), IBTransaction(IBDatabase), IBTransaction1(IBDatabase), Tr_Kart(IBDatabase),
      Tr_Liste(IBDatabase), Tr_Tanim(IBDatabase), Tr_Randevu(IBDatabase), Tr_Gorev(IBDatabase),
      Tr_Cagri(IBDatabase), Tr_Gorusme_Sekli(IBDatabase), Tr_Gorusme_Duzeyi(IBDatabase), Tr_Sablon(IBDatabase),
      m_teklifNo(nullptr, u"TEKLIF_NO"_s, u"TEKLIFNO_TARIHAY"_s),
      m_siparisNo(nullptr, u"SIPARIS_NO"_s, u"SIPARISNO_TARIHAY"_s)
{
    setObjectName(u"TFrm_DataModule"_s);
    const QString PR_ID = u"PR_ID"_s;

    // Master data
    Tbl_Tanimlar = make(u"Tbl_Tanimlar"_s, Tr_Tanim, u"SELECT * FROM TANIMLAR"_s, u"TANIMLAR"_s,
                        u"GEN_TANIMLAR_ID"_s);
    Tbl_Cari_Grup = make(u"Tbl_Cari_Grup"_s, IBTransaction1, u"SELECT * FROM CARI_GRUP"_s, u"CARI_GRUP"_s,
                         u"GEN_CARI_GRUP_ID"_s, PR_ID);
    // The list datasets name a table but no generator, so unlike Tbl_Cari_Grup they have no source
    // of IDs for new rows.
    Tbl_Cari_Grup_Liste = make(u"Tbl_Cari_Grup_Liste"_s, IBTransaction,
                               u"SELECT * FROM CARI_GRUP ORDER BY PR_ID"_s, u"CARI_GRUP"_s, {}, PR_ID);
    Tbl_Cari_Liste = make(u"Tbl_Cari_Liste"_s, Tr_Liste,
                          u"SELECT * FROM REHBER WHERE CARI_GRUP_ID = :PR_ID ORDER BY ID"_s, u"REHBER"_s);
    // The group's PR_ID feeds the :PR_ID of the list, so the list shows the customers of the
    // current group. Tbl_Stok_Liste follows its product group the same way.
    Tbl_Cari_Liste->setMaster(Tbl_Cari_Grup_Liste, PR_ID, PR_ID);
    Tbl_Cari_Kart = make(u"Tbl_Cari_Kart"_s, Tr_Kart, u"SELECT * FROM REHBER"_s, u"REHBER"_s, u"GEN_REHBER_ID"_s);
    // Pick lists of every customer carry only what they show: an office has thousands.
    Tbl_Lkp_Cari = make(u"Tbl_Lkp_Cari"_s, IBTransaction, u"SELECT ID, UNVANI FROM REHBER"_s);
    // The notes of the document's customer, not of every customer.
    Tbl_Cari_Notlar = make(u"Tbl_Cari_Notlar"_s, IBTransaction1,
                           u"SELECT ID, UNVANI, NOTLAR FROM REHBER WHERE ID = :ID"_s, u"REHBER"_s, u"GEN_REHBER_ID"_s);
    Tbl_Stok_Grup = make(u"Tbl_Stok_Grup"_s, IBTransaction1, u"SELECT * FROM STOK_GRUP"_s, u"STOK_GRUP"_s,
                         u"GEN_STOK_GRUP_ID"_s, PR_ID);
    Tbl_Stok_Grup_Liste = make(u"Tbl_Stok_Grup_Liste"_s, IBTransaction,
                               u"SELECT * FROM STOK_GRUP ORDER BY PR_ID"_s, u"STOK_GRUP"_s, {}, PR_ID);
    Tbl_Stok_Liste = make(u"Tbl_Stok_Liste"_s, Tr_Liste,
                          u"SELECT * FROM STOK_KARTI WHERE GRUP_ID = :PR_ID ORDER BY ID"_s, u"STOK_KARTI"_s);
    Tbl_Stok_Liste->setMaster(Tbl_Stok_Grup_Liste, PR_ID, PR_ID);
    Tbl_Stok_Kart = make(u"Tbl_Stok_Kart"_s, Tr_Kart, u"SELECT * FROM STOK_KARTI"_s, u"STOK_KARTI"_s,
                         u"GEN_STOK_KARTI_ID"_s);
    Tbl_Lkp_Stok = make(u"Tbl_Lkp_Stok"_s, IBTransaction, u"SELECT * FROM STOK_KARTI"_s);
    Tbl_Stok_Paket = make(u"Tbl_Stok_Paket"_s, IBTransaction1, u"SELECT * FROM STOK_PAKET"_s, u"STOK_PAKET"_s,
                          u"GEN_STOK_PAKET_ID"_s);
    Tbl_Stok_Paket_Detay =
        make(u"Tbl_Stok_Paket_Detay"_s, IBTransaction1,
             u"SELECT * FROM STOK_PAKET_DETAY WHERE STOK_PAKET_ID = :ID"_s, u"STOK_PAKET_DETAY"_s,
             u"GEN_STOK_PAKET_DETAY_ID"_s);
    Tbl_Stok_Paket_Detay->setMaster(Tbl_Stok_Paket, u"ID"_s, u"ID"_s);
    Tbl_Stok_Paket_Detay->setRefreshMasterAfterPost(true);
    Tbl_Doviz = make(u"Tbl_Doviz"_s, Tr_Kart, u"SELECT * FROM DOVIZ"_s, u"DOVIZ"_s, u"GEN_DOVIZ_ID"_s);
    Tbl_Doviz_Lkp = make(u"Tbl_Doviz_Lkp"_s, IBTransaction1, u"SELECT * FROM DOVIZ"_s);
    Tbl_Kur = make(u"Tbl_Kur"_s, Tr_Liste, u"SELECT * FROM KUR"_s, u"KUR"_s, u"GEN_KUR_ID"_s);
    Tbl_Fiyat_Doviz = make(u"Tbl_Fiyat_Doviz"_s, IBTransaction1, u"SELECT * FROM KUR"_s, u"KUR"_s,
                           u"GEN_KUR_ID"_s);
    Tbl_Teklif_Tipi = make(u"Tbl_Teklif_Tipi"_s, Tr_Kart, u"SELECT * FROM TEKLIF_TIPI ORDER BY ID"_s, u"TEKLIF_TIPI"_s,
                           u"GEN_TEKLIF_TIPI_ID"_s);
    Tbl_Siparis_Tipi = make(u"Tbl_Siparis_Tipi"_s, Tr_Kart, u"SELECT * FROM SIPARIS_TIPI ORDER BY ID"_s, u"SIPARIS_TIPI"_s,
                            u"GEN_SIPARIS_TIPI_ID"_s);
    // Gives keptQuestion the table to count for each kept lookup. A dataset passed as a lookup
    // must be entered here: otherwise the table name is empty and the combined statement becomes
    // invalid.
    m_keptTables = {{Tbl_Lkp_Cari, u"REHBER"_s},
                    {Tbl_Doviz_Lkp, u"DOVIZ"_s},
                    {Tbl_Teklif_Tipi, u"TEKLIF_TIPI"_s},
                    {Tbl_Siparis_Tipi, u"SIPARIS_TIPI"_s},
                    {Tbl_Tanimlar, u"TANIMLAR"_s}};

    // Quotations
    Tbl_Teklif = make(u"Tbl_Teklif"_s, IBTransaction, headerSql(u"TEKLIF"_s), u"TEKLIF"_s, u"GEN_TEKLIF_ID"_s);
    Tbl_Teklif_Satir = make(u"Tbl_Teklif_Satir"_s, IBTransaction, linesSql(u"TEKLIF_SATIR"_s, u"TEKLIF_ID"_s),
                            u"TEKLIF_SATIR"_s, u"GEN_TEKLIF_SATIR_ID"_s);
    Tbl_Teklif_Opsiyon = make(
        u"Tbl_Teklif_Opsiyon"_s, IBTransaction,
        u"SELECT O.*, S.GRUP_ID, S.BIRIM AS STOK_BIRIM, S.KDV_ORANI, S.NOTLAR AS STOK_NOTLAR, S.RESIM, "
        "S.URETICI_RESIM, S.BIRIM_AGIRLIK, S.OZELLIKLERI, S.TEKNIK_OZELLIK, S.KULLANIM_KLAVUZU, "
        "S.KURULUM_KLAVUZU, S.SATIS_FIYAT, S.SATIS_FIYAT_DOVIZ, S.ALIS_FIYAT, S.ALIS_FIYAT_DOVIZ, S.LISTE_FIYAT, "
        "S.LISTE_FIYAT_DOVIZ, S.OZEL_ALAN_1, S.OZEL_ALAN_2, S.OZEL_ALAN_3, S.OZEL_ALAN_4, S.OZEL_ALAN_5, "
        "S.OZEL_ALAN_6, S.MARKA, S.MODEL, S.ISCILIK_BIRIM_FIYAT, S.ISK_ORANI, S.AGIRLIK "
        "FROM TEKLIF_OPSIYON O LEFT OUTER JOIN STOK_KARTI S ON O.STOK_KART_ID = S.ID "
        "WHERE O.TEKLIF_ID = :ID ORDER BY O.SIRA"_s,
        u"TEKLIF_OPSIYON"_s, u"GEN_TEKLIF_OPSIYON_ID"_s);
    Tbl_Odeme_Plani = make(u"Tbl_Odeme_Plani"_s, IBTransaction,
                           u"SELECT * FROM ODEME_PLANI WHERE TEKLIF_ID = :id ORDER BY ID ASC"_s, u"ODEME_PLANI"_s,
                           u"GEN_ODEME_PLANI_ID"_s);
    Tbl_Dosyalar = make(u"Tbl_Dosyalar"_s, IBTransaction,
                        u"SELECT * FROM DOSYALAR WHERE TEKLIF_ID = :ID ORDER BY ID"_s, u"DOSYALAR"_s,
                        u"GEN_DOSYALAR_ID"_s);
    Tbl_TResim = make(u"Tbl_TResim"_s, IBTransaction, u"SELECT * FROM TRESIM WHERE TEKLIF_ID = :id ORDER BY ID DESC"_s,
                      u"TRESIM"_s, u"GEN_TRESIM_ID"_s);
    // All parts of a quotation hang on its ID and share its transaction, so header and parts are
    // saved or dropped together. After a part is posted the header is read again, to show what the
    // database then holds for it.
    for (Dataset *d : {Tbl_Teklif_Satir, Tbl_Teklif_Opsiyon, Tbl_Odeme_Plani, Tbl_Dosyalar, Tbl_TResim}) {
        d->setMaster(Tbl_Teklif, u"ID"_s, u"ID"_s);
        d->setRefreshMasterAfterPost(true);
    }
    // The full list has its own dataset, so moving through it does not move Tbl_Teklif or the
    // details bound to it.
    Tbl_Teklif_Liste = make(u"Tbl_Teklif_Liste"_s, IBTransaction,
                            u"SELECT T.*, R.UNVANI FROM TEKLIF T LEFT OUTER JOIN REHBER R ON T.CARI_KART_ID = R.ID "
                            "ORDER BY T.ID"_s,
                            u"TEKLIF"_s);
    Tbl_Teklif_Revize =
        make(u"Tbl_Teklif_Revize"_s, IBTransaction1,
             u"SELECT ID, REVIZYON_ID, REVIZYON, REVIZYON_TARIHI, GENEL_TOPLAM, PARA_BIRIMI FROM TEKLIF"_s,
             u"TEKLIF"_s);
    // Rebuilt by the last-price lookup; this form is in force until then.
    Tbl_Teklif_Urun_Fiyat =
        make(u"Tbl_Teklif_Urun_Fiyat"_s, IBTransaction,
             u"SELECT TEKLIF_SATIR.ID, TEKLIF_SATIR.TARIH, BIRIM_FIYAT, TEKLIF_PARA_BIRIMI, MIKTAR, BIRIM, "
             "STOK_KART_ID, TEKLIF_SATIR.CARI_KART_ID FROM TEKLIF_SATIR "
             "LEFT OUTER JOIN TEKLIF ON (TEKLIF_SATIR.TEKLIF_ID = TEKLIF.ID)"_s);
    Tbl_Fiyat_Analiz =
        make(u"Tbl_Fiyat_Analiz"_s, IBTransaction,
             u"SELECT TS.*, T.SATIS_TEMSILCISI, T.EVRAK_NO, T.TARIH AS TEKLIF_TARIHI, R.UNVANI "
             "FROM TEKLIF_SATIR TS JOIN TEKLIF T ON T.ID = TS.TEKLIF_ID "
             "LEFT OUTER JOIN REHBER R ON R.ID = T.CARI_KART_ID "
             "WHERE TS.STOK_KART_ID = :stok_kart_id AND TS.STOK_KART_ID > 0"_s);
    // Follows the product of the current quotation line. The extra condition STOK_KART_ID > 0
    // makes a line whose product is 0 show nothing, where it would otherwise list all lines
    // without a product.
    Tbl_Fiyat_Analiz->setMaster(Tbl_Teklif_Satir, u"STOK_KART_ID"_s, u"STOK_KART_ID"_s);
    Tbl_Hatirlatma = make(u"Tbl_Hatirlatma"_s, IBTransaction1, u"SELECT * FROM TEKLIF"_s, u"TEKLIF"_s);
    Tbl_Onayi_Gelen = make(u"Tbl_Onayi_Gelen"_s, IBTransaction, u"SELECT * FROM TEKLIF"_s, u"TEKLIF"_s);
    // Has no statement yet; the SQL must be set before it is opened. The same holds for the other
    // datasets made with an empty one.
    Tbl_Aktar = make(u"Tbl_Aktar"_s, IBTransaction, {});
    // These use the same tables and generators as the quotation's details but have no master, so
    // they do not move with the current quotation. Their statements select the whole table until
    // narrowed.
    Tbl_ATeklifSatir = make(u"Tbl_ATeklifSatir"_s, IBTransaction, u"SELECT * FROM TEKLIF_SATIR"_s,
                            u"TEKLIF_SATIR"_s, u"GEN_TEKLIF_SATIR_ID"_s);
    Tbl_AOpsiyon = make(u"Tbl_AOpsiyon"_s, IBTransaction, u"SELECT * FROM TEKLIF_OPSIYON"_s, u"TEKLIF_OPSIYON"_s,
                        u"GEN_TEKLIF_OPSIYON_ID"_s);
    Tbl_AOdemePlani = make(u"Tbl_AOdemePlani"_s, IBTransaction, u"SELECT * FROM ODEME_PLANI"_s, u"ODEME_PLANI"_s,
                           u"GEN_ODEME_PLANI_ID"_s);
    Tbl_ADosyalar = make(u"Tbl_ADosyalar"_s, IBTransaction, u"SELECT * FROM DOSYALAR"_s, u"DOSYALAR"_s,
                         u"GEN_DOSYALAR_ID"_s);
    Tbl_ATResim = make(u"Tbl_ATResim"_s, IBTransaction, u"SELECT * FROM TRESIM"_s, u"TRESIM"_s,
                       u"GEN_TRESIM_ID"_s);

    // Orders
    Tbl_Siparis = make(u"Tbl_Siparis"_s, IBTransaction, headerSql(u"SIPARIS"_s), u"SIPARIS"_s, u"GEN_SIPARIS_ID"_s);
    Tbl_Siparis_Satir = make(u"Tbl_Siparis_Satir"_s, IBTransaction, linesSql(u"SIPARIS_SATIR"_s, u"SIPARIS_ID"_s),
                             u"SIPARIS_SATIR"_s, u"GEN_SIPARIS_SATIR_ID"_s);
    Tbl_Siparis_OdemePlani =
        make(u"Tbl_Siparis_OdemePlani"_s, IBTransaction,
             u"SELECT * FROM SIPARIS_ODEME_PLANI WHERE SIPARIS_ID = :id ORDER BY ID DESC"_s,
             u"SIPARIS_ODEME_PLANI"_s, u"GEN_SIPARIS_ODEME_PLANI_ID"_s);
    Tbl_Siparis_Dosyalar = make(u"Tbl_Siparis_Dosyalar"_s, IBTransaction,
                                u"SELECT * FROM SIPARIS_DOSYALAR WHERE SIPARIS_ID = :ID ORDER BY ID"_s,
                                u"SIPARIS_DOSYALAR"_s, u"GEN_SIPARIS_DOSYALAR_ID"_s);
    Tbl_Siparis_Teslimat = make(u"Tbl_Siparis_Teslimat"_s, IBTransaction,
                                u"SELECT * FROM SIPARIS_TESLIMAT WHERE SIPARIS_ID = :ID ORDER BY ID"_s,
                                u"SIPARIS_TESLIMAT"_s, u"GEN_SIPARIS_TESLIMAT_ID"_s);
    Tbl_Teklif_Gecmis = make(u"Tbl_Teklif_Gecmis"_s, IBTransaction, history::listSelect(u"TEKLIF"_s));
    Tbl_Siparis_Gecmis = make(u"Tbl_Siparis_Gecmis"_s, IBTransaction, history::listSelect(u"SIPARIS"_s));
    // The history lists have neither update table nor generator, and read-only mode shuts off
    // editing in them altogether.
    for (Dataset *d : {Tbl_Teklif_Gecmis, Tbl_Siparis_Gecmis})
        d->setReadOnly(true);
    // The order's counterpart of the quotation links above: same transaction as the header, bound
    // by its ID, header read again after each post.
    for (Dataset *d : {Tbl_Siparis_Satir, Tbl_Siparis_OdemePlani, Tbl_Siparis_Dosyalar, Tbl_Siparis_Teslimat}) {
        d->setMaster(Tbl_Siparis, u"ID"_s, u"ID"_s);
        d->setRefreshMasterAfterPost(true);
    }
    Tbl_Siparis_Liste = make(u"Tbl_Siparis_Liste"_s, IBTransaction,
                             u"SELECT T.*, R.UNVANI FROM SIPARIS T LEFT OUTER JOIN REHBER R ON T.CARI_KART_ID = R.ID "
                             "ORDER BY T.ID"_s,
                             u"SIPARIS"_s);
    Tbl_ASiparisSatir = make(u"Tbl_ASiparisSatir"_s, IBTransaction, u"SELECT * FROM SIPARIS_SATIR"_s,
                             u"SIPARIS_SATIR"_s, u"GEN_SIPARIS_SATIR_ID"_s);
    Tbl_SpAOdemePlani = make(u"Tbl_SpAOdemePlani"_s, IBTransaction, u"SELECT * FROM SIPARIS_ODEME_PLANI"_s,
                             u"SIPARIS_ODEME_PLANI"_s, u"GEN_SIPARIS_ODEME_PLANI_ID"_s);
    Tbl_SpADosyalar = make(u"Tbl_SpADosyalar"_s, IBTransaction, u"SELECT * FROM SIPARIS_DOSYALAR"_s,
                           u"SIPARIS_DOSYALAR"_s, u"GEN_SIPARIS_DOSYALAR_ID"_s);

    // Follow-up and templates. Appointments, tasks and calls share the quotation generator.
    Tbl_Randevu = make(u"Tbl_Randevu"_s, Tr_Randevu, u"SELECT * FROM RANDEVU"_s, u"RANDEVU"_s, u"GEN_TEKLIF_ID"_s);
    // The shared generator makes the IDs in each of these tables run with gaps; they must not be
    // read as counts.
    Tbl_Gorev = make(u"Tbl_Gorev"_s, Tr_Gorev, u"SELECT * FROM GOREV"_s, u"GOREV"_s, u"GEN_TEKLIF_ID"_s);
    Tbl_Cagri = make(u"Tbl_Cagri"_s, Tr_Cagri, u"SELECT * FROM CAGRI"_s, u"CAGRI"_s, u"GEN_TEKLIF_ID"_s);
    Tbl_Randevu_Liste = make(u"Tbl_Randevu_Liste"_s, IBTransaction,
                             u"SELECT X.*, R.UNVANI FROM RANDEVU X LEFT OUTER JOIN REHBER R ON X.CARI_KART_ID = R.ID"_s,
                             u"RANDEVU"_s);
    Tbl_Gorev_Liste = make(u"Tbl_Gorev_Liste"_s, IBTransaction,
                           u"SELECT X.*, R.UNVANI FROM GOREV X LEFT OUTER JOIN REHBER R ON X.CARI_KART_ID = R.ID"_s,
                           u"GOREV"_s);
    Tbl_Cagri_Liste = make(u"Tbl_Cagri_Liste"_s, IBTransaction,
                           u"SELECT X.*, R.UNVANI FROM CAGRI X LEFT OUTER JOIN REHBER R ON X.CARI_KART_ID = R.ID"_s,
                           u"CAGRI"_s);
    // Uses Tr_Cagri like its master, so a call and its products are committed or rolled back as
    // one.
    Tbl_Cagri_Urun = make(u"Tbl_Cagri_Urun"_s, Tr_Cagri, u"SELECT * FROM CAGRI_URUN WHERE CAGRI_ID = :ID ORDER BY ID"_s,
                          u"CAGRI_URUN"_s, u"GEN_CAGRI_URUN_ID"_s);
    Tbl_Cagri_Urun->setMaster(Tbl_Cagri, u"ID"_s, u"ID"_s);
    Tbl_Gorusme_Sekli = make(u"Tbl_Gorusme_Sekli"_s, Tr_Gorusme_Sekli, u"SELECT * FROM GORUSME_SEKLI ORDER BY ID"_s,
                             u"GORUSME_SEKLI"_s, u"GEN_GORUSME_SEKLI_ID"_s);
    Tbl_Gorusme_Duzeyi = make(u"Tbl_Gorusme_Duzeyi"_s, Tr_Gorusme_Duzeyi, u"SELECT * FROM GORUSME_DUZEYI ORDER BY ID"_s,
                              u"GORUSME_DUZEYI"_s, u"GEN_GORUSME_DUZEYI_ID"_s);
    Tbl_Sablon = make(u"Tbl_Sablon"_s, Tr_Sablon, u"SELECT * FROM SABLON ORDER BY ID"_s, u"SABLON"_s,
                      u"GEN_SABLON_ID"_s);
    // One statement per document kind: a print of one kind never runs on the other's table.
    Tbl_Rapor = make(u"Tbl_Rapor"_s, IBTransaction, preparedLinesSelect(u"TEKLIF_SATIR"_s));
    Tbl_Rapor_Siparis = make(u"Tbl_Rapor_Siparis"_s, IBTransaction, preparedLinesSelect(u"SIPARIS_SATIR"_s));
    Tbl_Raporlar = make(u"Tbl_Raporlar"_s, IBTransaction1, {});
    Tbl_Teklif_Sec = make(u"Tbl_Teklif_Sec"_s, IBTransaction1, {});
    Tbl_Analiz = make(u"Tbl_Analiz"_s, IBTransaction, {});
    // The long lists show their first screenful at once and read the rest in the background.
    for (Dataset *d : {Tbl_Teklif_Liste, Tbl_Siparis_Liste, Tbl_Raporlar})
        d->setBackgroundFetch(kFirstScreenRows);

    // Scratch objects
    Tbl_Tmp = std::make_unique<fb::Statement>(IBDatabase, IBTransaction);
    // The two scratch statements differ in their transaction: Tbl_Tmp works in IBTransaction,
    // Tbl_Tmp1 in IBTransaction1. Using the wrong one would put its work, and its commit, among
    // other datasets' changes.
    Tbl_Tmp1 = std::make_unique<fb::Statement>(IBDatabase, IBTransaction1);
    // Shared by whoever needs a quick query, anyRow among them, so its contents do not survive the
    // next use.
    Tbl_Temp = make(u"Tbl_Temp"_s, IBTransaction1, {});
    Tbl_Temp1 = make(u"Tbl_Temp1"_s, IBTransaction, {});
    Tbl_CariBul = make(u"Tbl_CariBul"_s, IBTransaction1, u"Select * from Rehber where  ID = :ID"_s);

    // Replaces the placeholders from the initialiser list now that the settings dataset exists.
    m_teklifNo = DocumentNumbering(Tbl_Tanimlar, u"TEKLIF_NO"_s, u"TEKLIFNO_TARIHAY"_s);
    m_siparisNo = DocumentNumbering(Tbl_Tanimlar, u"SIPARIS_NO"_s, u"SIPARISNO_TARIHAY"_s);
}

// Changes the rate on all products that have exactly the old one and returns how many: with 18 to
// 20, a product at 8 or with a null rate is left alone. The count is read before the commit.
// commitRetaining also commits whatever else is pending in Tr_Tanim, edits of Tbl_Tanimlar
// included. Product datasets already open show the old rate until they are read again.
int TFrm_DataModule::replaceVatRate(int from, int to)
{
    fb::Statement st(IBDatabase, Tr_Tanim, u"UPDATE STOK_KARTI SET KDV_ORANI = :YENI WHERE KDV_ORANI = :ESKI"_s);
    st.setParam(u"YENI"_s, to);
    st.setParam(u"ESKI"_s, from);
    st.execute();
    const qint64 changed = st.affectedRows();
    Tr_Tanim.commitRetaining();
    return static_cast<int>(changed);
}

// The run ends in a retaining commit of IBTransaction1, as Tbl_Tmp1 belongs to it. Pending changes
// of other datasets on that transaction are committed along with it.
void TFrm_DataModule::alterTrigger(const QString &statement) { TriggerSwitch::run(*Tbl_Tmp1, statement); }

namespace {
// Opens the settings on first use and leaves them open. An empty TANIMLAR gives a null value,
// which the styles functions then receive as the setting.
QVariant settingValue(Dataset *tanimlar, const QString &field)
{
    if (!tanimlar->isActive())
        tanimlar->open();
    return tanimlar->isEmpty() ? QVariant() : tanimlar->value(field);
}

// A closed document or one without a current row has no currency; the empty string stands for
// that.
QString openDocumentCurrency(Dataset *doc)
{
    return doc->isActive() && doc->currentRow() >= 0 ? doc->value(u"PARA_BIRIMI"_s).toString() : QString();
}
} // namespace

void TFrm_DataModule::Para_Ondalik() { styles.Para_Ondalik(settingValue(Tbl_Tanimlar, u"PARA_ONDALIK"_s)); }

void TFrm_DataModule::Miktar_Ondalik() { styles.Miktar_Ondalik(settingValue(Tbl_Tanimlar, u"MIKTAR_ONDALIK"_s)); }

// Needs the quotation to be open on the right row beforehand, since the currency is taken from it
// at this moment; the variant ending in SP does the same with the order.
void TFrm_DataModule::Para_Doviz_Ondalik()
{
    styles.Para_Doviz_Ondalik(settingValue(Tbl_Tanimlar, u"PARA_ONDALIK"_s), openDocumentCurrency(Tbl_Teklif));
}

void TFrm_DataModule::Para_Doviz_OndalikSP()
{
    styles.Para_Doviz_OndalikSP(settingValue(Tbl_Tanimlar, u"PARA_ONDALIK"_s), openDocumentCurrency(Tbl_Siparis));
}

// Builds one single-row SELECT that asks everything in one round trip. Its columns stand in a
// fixed order, one for each lookup and then one for each detail in q.closed, and openKeptLookups
// reads them by position. Details already open are left out, and those that cannot share the
// statement go to q.apart.
TFrm_DataModule::KeptQuestion TFrm_DataModule::keptQuestion(const QList<Dataset *> &lookups,
                                                            const QList<Dataset *> &details) const
{
    KeptQuestion q;
    QStringList columns;
    // The version is "rows/sum of record versions": three rows last written by transactions 5, 5
    // and 9 give "3/19". An update raises the sum, a delete lowers the count, and an insert that
    // makes up for a delete still shifts the sum. An empty table gives "0/0".
    for (const Dataset *d : lookups)
        columns << u"(SELECT COUNT(*) || '/' || COALESCE(SUM(RDB$RECORD_VERSION), 0) FROM %1)"_s.arg(
                       m_keptTables.value(d));
    for (Dataset *d : details) {
        if (d->isActive())
            continue;
        const QHash<QString, QVariant> own = d->boundParams();
        // One statement has one value for each parameter name. If an earlier detail brought ID = 7
        // and this one has ID = 9, counting both together would count one of them for the wrong
        // document. Details of the same master share the value and fit.
        bool clash = false;
        for (auto it = own.constBegin(); it != own.constEnd(); ++it)
            clash = clash || (q.params.contains(it.key().toUpper()) && q.params.value(it.key().toUpper()) != it.value());
        if (clash) {
            q.apart << d; // a parameter of the same name with another value: asked apart
            continue;
        }
        // Names are kept in capitals, because some details write :id and others :ID for the same
        // parameter.
        for (auto it = own.constBegin(); it != own.constEnd(); ++it)
            q.params.insert(it.key().toUpper(), it.value());
        // The order means nothing to a count and is removed, which spares the server a sort.
        columns << u"(SELECT COUNT(*) FROM (%1))"_s.arg(fb::stripTrailingOrderBy(d->selectSql()));
        q.closed << d;
    }
    // RDB$DATABASE has exactly one row, so the answer is one row of counts. With nothing to ask
    // the text stays empty, and both callers take that as nothing left to do.
    if (!columns.isEmpty())
        q.sql = u"SELECT "_s + columns.join(u", "_s) + u" FROM RDB$DATABASE"_s;
    return q;
}

// Does the slow preparation ahead of time. It helps the later opening just when that builds the
// very same text: the same lookups and details in the same order, with the same details still
// closed.
void TFrm_DataModule::prepareKeptLookups(const QList<Dataset *> &lookups, const QList<Dataset *> &details)
{
    const KeptQuestion q = keptQuestion(lookups, details);
    if (q.sql.isEmpty())
        return;
    // Handed back to the connection when it goes out of scope, for the opening that asks it.
    fb::Statement st(IBDatabase, IBTransaction, q.sql);
    st.prepare();
}

// Opens or refreshes a document's lookups and details with as few queries as possible: a lookup is
// read again when its version has changed, and a detail is queried when it has rows. The
// parameters of the details must be bound before the call, as the counts are taken with them.
void TFrm_DataModule::openKeptLookups(const QList<Dataset *> &lookups, const QList<Dataset *> &details,
                                      EmptyDetails empty)
{
    const KeptQuestion q = keptQuestion(lookups, details);
    // These are opened with a query of their own each, without a count first, so the choice in
    // empty does not affect them.
    for (Dataset *d : q.apart)
        d->open();
    if (q.sql.isEmpty())
        return;
    const QList<Dataset *> &closed = q.closed;
    fb::Statement st(IBDatabase, IBTransaction, q.sql);
    for (auto it = q.params.constBegin(); it != q.params.constEnd(); ++it)
        if (st.hasParam(it.key()))
            st.setParam(it.key(), it.value());
    if (!st.executeSingleton())
        return;
    for (int i = 0; i < lookups.size(); ++i) {
        Dataset *d = lookups[i];
        const QString now = st.value(i).toString();
        // A lookup being edited is not reread, as that would discard the edit. The continue also
        // skips storing the new version, so the change is noticed again on the next call. A lookup
        // opened elsewhere has no stored version and is reread once.
        if (!d->isActive())
            d->open();
        else if (m_keptVersions.value(d) != now && !d->isEditing())
            d->requery();
        else
            continue;
        // Read after the version: a change in between is read again next time, never missed.
        m_keptVersions.insert(d, now);
    }
    // The counts of the details follow those of the lookups: with two lookups the first detail is
    // in column 2. Count zero saves the query: the dataset is opened as known to be empty, or
    // stays closed if the caller did not ask for EmptyDetails::Open.
    for (int i = 0; i < closed.size(); ++i) {
        if (st.value(static_cast<int>(lookups.size()) + i).toLongLong() == 0) {
            if (empty == EmptyDetails::Open)
                closed[i]->openKnownEmpty();
        }
        else
            closed[i]->open();
    }
}

// Closes and reuses Tbl_Temp, so it must not be called while somebody still reads from that
// dataset. The statement needs to hold the one parameter named.
bool TFrm_DataModule::anyRow(const QString &sql, const QString &param, const QVariant &value)
{
    Dataset *tmp = Tbl_Temp;
    tmp->close();
    tmp->setSelectSql(sql);
    tmp->setParam(param, value);
    tmp->open();
    const bool any = !tmp->isEmpty();
    tmp->close();
    return any;
}

QString TFrm_DataModule::lastPriceSql(bool ownOnly)
{
    // The latest earlier quotation of this customer that holds this product; not
    // merely the quotation just before this one, which is usually another customer's.
    const QString rep = ownOnly ? u" AND T2.SATIS_TEMSILCISI = :P2"_s : QString();
    // The subselect finds the highest quotation ID below :pr_id with this product and customer,
    // and the outer query returns its lines for the product. The representative is tested inside
    // too: with own quotation 10, another's 12 and the current 15, the maximum is 10. Tested
    // outside alone, it would be 12, and the result would come out empty.
    QString sql =
        u"select teklif_SATIR.ID,teklif_SATIR.TARIH,BIRIM_FIYAT,TEKLIF_PARA_BIRIMI,MIKTAR,BIRIM,STOK_KART_ID,"
        "teklif_SATIR.cari_kart_id"
        " from teklif_SATIR "
        " left outer join teklif on (teklif_satir.teklif_id = teklif.id) "
        " where teklif_id= (select max(S2.teklif_id) from teklif_SATIR S2 join teklif T2 on T2.ID = S2.TEKLIF_ID"
        " WHERE S2.teklif_id<:pr_id AND S2.STOK_KART_ID=:pr_stok AND T2.CARI_KART_ID=:pr_cari"_s
        + rep + u")"
                " AND teklif_SATIR.STOK_KART_ID=:pr_stok AND teklif_SATIR.cari_kart_id=:pr_cari"_s;
    if (ownOnly)
        sql += u" and teklif.SATIS_TEMSILCISI=:P2"_s;
    sql += u" ORDER BY teklif_SATIR.SIRA"_s;
    return sql;
}

void TFrm_DataModule::Son_Fiyat(const QString &yonetici, const QString &adiSoyadi)
{
    Dataset *lines = Tbl_Teklif_Satir;
    if (!lines->isActive() || lines->isEmpty())
        return;
    const QVariant stok = lines->value(u"STOK_KART_ID"_s);
    const QVariant cari = lines->value(u"CARI_KART_ID"_s);
    // Closed before the null check, so a line without product or customer shows no price instead
    // of the one found for the line before.
    Tbl_Teklif_Urun_Fiyat->close();
    if (stok.isNull() || cari.isNull())
        return;
    const bool ownOnly = yonetici == u"False"_s;
    Tbl_Teklif_Urun_Fiyat->setSelectSql(lastPriceSql(ownOnly));
    Tbl_Teklif_Urun_Fiyat->setParam(u"pr_stok"_s, stok.toLongLong());
    Tbl_Teklif_Urun_Fiyat->setParam(u"pr_cari"_s, cari.toLongLong());
    Tbl_Teklif_Urun_Fiyat->setParam(u"pr_id"_s, lines->value(u"TEKLIF_ID"_s).toLongLong());
    // P2 occurs in the statement just when the search is limited to the user's own quotations, so
    // it is set under the same condition as lastPriceSql uses.
    if (ownOnly)
        Tbl_Teklif_Urun_Fiyat->setParam(u"P2"_s, adiSoyadi);
    Tbl_Teklif_Urun_Fiyat->open();
}

// Disconnects first, because that still uses the scratch statements and the datasets. An error
// while ending the connection is swallowed: a destructor must not let it escape, and the objects
// have to be freed regardless.
TFrm_DataModule::~TFrm_DataModule()
{
    try {
        disconnect();
    } catch (const fb::Error &) {
    }
    Tbl_Tmp.reset();
    Tbl_Tmp1.reset();
    // The datasets' statements refer to the connection members: free them first.
    qDeleteAll(m_datasets);
    m_datasets.clear();
}

// disconnect and abandonConnection end the transactions by this list. A transaction added to the
// class must be added here as well, or it would still be open when the connection is detached.
QList<fb::Transaction *> TFrm_DataModule::transactions()
{
    return {&IBTransaction, &IBTransaction1, &Tr_Kart,           &Tr_Liste,           &Tr_Tanim, &Tr_Randevu,
            &Tr_Gorev,      &Tr_Cagri,       &Tr_Gorusme_Sekli, &Tr_Gorusme_Duzeyi, &Tr_Sablon};
}

// Searches by name regardless of case and returns null for an unknown one, which the caller has to
// expect.
Dataset *TFrm_DataModule::dataset(const QString &name) const
{
    for (Dataset *d : m_datasets)
        if (d->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

void TFrm_DataModule::connectTo(const DbSettings &settings, const QString &dataYol)
{
    // A registry row must not open a database outside the data folder.
    CompanyDatabases::requirePlainName(dataYol);
    // With a role set, connectToPath treats the connection as a user's own account; an empty role
    // means the owner or local use, which may also upgrade the schema.
    fb::ConnectionParams p;
    p.database = settings.databasePath(dataYol + u".FDB"_s);
    p.user = settings.effectiveUser();
    p.password = settings.password;
    p.role = settings.role;
    connectToPath(p);
}

void TFrm_DataModule::connectToPath(const fb::ConnectionParams &params)
{
    // Ends the present connection first, and unsaved work with it. If the new attach fails, the
    // module is left without a connection, not with the old one.
    disconnect();
    IBDatabase.attach(params);
    SessionStart c;
    try {
        // Checked first: upgrading would write company tables into whatever it is. Asked
        // in the module's own transaction, which the work goes on in; on a database of
        // this version the history's user and clean-up come in the same question, and the
        // connection's role with them.
        try {
            c = startCompanySession(IBTransaction, m_sessionUser);
        } catch (const fb::Error &) {
            // Without its role a user may not even read the version: told why instead.
            if (!params.role.isEmpty())
                UserAccounts::requireRole(IBDatabase, params.role);
            throw;
        }
        // The server accepts a connection whose role was not granted, so the role it reports is
        // compared here. requireRole then throws with the reason. If the session start brought no
        // role, it asks the server itself, and a properly granted connection goes on.
        if (!params.role.isEmpty() && c.role != params.role) {
            IBTransaction.rollback();
            UserAccounts::requireRole(IBDatabase, params.role);
        }
        requireCompanyDatabase(c);
        if (c.version < companySchemaVersion()) {
            // A user of his own account may change no schema: the owner upgrades.
            if (!params.role.isEmpty())
                throw fb::Error(UserAccounts::upgradeNeeded());
            // Ends the transaction of the checks before the schema changes, so that its hold on
            // the tables it read does not stand in the way. Just connections without a role get
            // this far.
            IBTransaction.commit();
            upgradeCompanySchema(IBDatabase);
        }
    } catch (...) {
        // A database that failed its checks is never left attached; callers see either a usable
        // connection or none, and the original exception.
        disconnect();
        throw;
    }
    // startCompanySession has then done the clean-up and passed on the user already. The name is
    // recorded in the form applySessionUser uses, which keeps it from being sent a second time.
    if (c.started) {
        if (!m_sessionUser.trimmed().isEmpty())
            m_appliedSessionUser = QString::number(IBDatabase.generation()) + u'/' + m_sessionUser;
        // Committed only when rows went: each transaction's end is a round trip.
        if (c.historyRemoved > 0)
            IBTransaction.commitRetaining();
        return;
    }
    try {
        if (history::cleanUp(IBTransaction) > 0)
            IBTransaction.commitRetaining();
    } catch (const fb::Error &) {
        // Another user cleaning up at the same time holds the rows; the next sign-in tries again.
        try {
            // Undoes the failed clean-up but keeps the transaction going for the work after it. A
            // second failure is ignored too, as the clean-up is no condition for using the
            // connection.
            IBTransaction.rollbackRetaining();
        } catch (const fb::Error &) {
        }
    }
    applySessionUser();
}

// May be called before there is a connection: the name is kept, and connectToPath passes it on.
void TFrm_DataModule::setSessionUser(const QString &name)
{
    m_sessionUser = name;
    applySessionUser();
}

void TFrm_DataModule::applySessionUser()
{
    if (!IBDatabase.isAttached())
        return;
    // Once per connection and name: over a slow link each setting is a round trip, and
    // a new connection starts without one (nothing to clear).
    const QString here = QString::number(IBDatabase.generation()) + u'/';
    const QString applied = here + m_sessionUser;
    // Under generation 4 the name ALI is remembered as "4/ALI". Once the generation is 5 that no
    // longer begins with "5/", so the name is sent again. The slash keeps "1/" from matching
    // "12/". An emptied name is sent if this connection had one, and skipped if it never did.
    const bool setHere = m_appliedSessionUser.startsWith(here);
    if ((setHere && applied == m_appliedSessionUser) || (!setHere && m_sessionUser.isEmpty()))
        return;
    history::setUser(*Tbl_Tmp, m_sessionUser); // on IBTransaction, open since the connection's checks
    // Recorded after the call has succeeded, so a name that failed to get through is tried again
    // next time.
    m_appliedSessionUser = applied;
}

// For a connection that cannot be ended in the orderly way: nothing is committed or rolled back by
// request, and pending changes are given up. The stored lookup versions go too, since they
// describe datasets read over that connection.
void TFrm_DataModule::abandonConnection()
{
    m_keptVersions.clear();
    // Statements and cursors go before the attachment that made them: the client
    // library must not see them outlive it. On a broken connection their closing
    // fails at once and they are simply released.
    for (Dataset *d : m_datasets)
        d->releaseStatements();
    Tbl_Tmp->setSql({});
    Tbl_Tmp1->setSql({});
    // Abandoned and not rolled back, because a rollback would need an answer from the server. This
    // has to come before the attachment itself is given up.
    for (fb::Transaction *t : transactions())
        t->abandon();
    IBDatabase.abandon();
}

void TFrm_DataModule::reconnect()
{
    // Copied before the connection is abandoned, so that the new attach does not depend on what is
    // left in IBDatabase afterwards.
    const fb::ConnectionParams params = IBDatabase.params();
    if (IBDatabase.isAttached() || !IBDatabase.wasLost())
        abandonConnection();
    // Attaches with the same parameters and without connectToPath's checks, which this database
    // has passed before. If it throws, no signal is sent.
    IBDatabase.attach(params);
    applySessionUser();
    // Sent last, when the session user is already set again. The datasets are not reopened here;
    // whoever listens has to do that.
    Q_EMIT reconnected();
}

// Goes from the inside out: statements, transactions, then the attachment, as each needs the next
// one to be closed properly. It may be called without a connection, as connectToPath and the
// destructor do.
void TFrm_DataModule::disconnect()
{
    m_keptVersions.clear();
    for (Dataset *d : m_datasets)
        d->releaseStatements();
    Tbl_Tmp->setSql({});
    Tbl_Tmp1->setSql({});
    // Without an attachment there is no server to roll back on, so the transaction objects are
    // just reset on this side.
    if (!IBDatabase.isAttached()) {
        for (fb::Transaction *t : transactions())
            t->abandon();
        return;
    }
    // Work that no window saved is not kept.
    for (fb::Transaction *t : transactions())
        t->rollback();
    IBDatabase.detach();
}

} // namespace kv
