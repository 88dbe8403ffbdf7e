#pragma once

#include <QObject>
#include <memory>

#include "data/Dataset.h"
#include "data/DisplayStyles.h"
#include "data/Numbering.h"
#include "data/ProgramFolder.h"
#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

namespace kv {

// The main data module: the company connection, its transactions and every
// shared dataset the windows bind to. Windows open, position, re-query and
// close these datasets but never own them.
class TFrm_DataModule : public QObject
{
    Q_OBJECT
public:
    explicit TFrm_DataModule(QObject *parent = nullptr);
    ~TFrm_DataModule() override;

    fb::Attachment IBDatabase;

    fb::Transaction IBTransaction;  // documents, document lists, lookups, reports
    fb::Transaction IBTransaction1; // group trees, packages, currency lookup, scratch look-ups
    fb::Transaction Tr_Kart;        // single-record cards and type lists
    fb::Transaction Tr_Liste;       // customer, product and rate lists
    fb::Transaction Tr_Tanim;       // the settings row
    // Windows that work in a transaction of their own.
    fb::Transaction Tr_Randevu;
    fb::Transaction Tr_Gorev;
    fb::Transaction Tr_Cagri;
    fb::Transaction Tr_Gorusme_Sekli;
    fb::Transaction Tr_Gorusme_Duzeyi;
    fb::Transaction Tr_Sablon;

    // Master data
    Dataset *Tbl_Tanimlar;
    Dataset *Tbl_Cari_Grup;
    Dataset *Tbl_Cari_Grup_Liste;
    Dataset *Tbl_Cari_Liste;
    Dataset *Tbl_Cari_Kart;
    Dataset *Tbl_Lkp_Cari;
    Dataset *Tbl_Cari_Notlar;
    Dataset *Tbl_Stok_Grup;
    Dataset *Tbl_Stok_Grup_Liste;
    Dataset *Tbl_Stok_Liste;
    Dataset *Tbl_Stok_Kart;
    Dataset *Tbl_Lkp_Stok;
    Dataset *Tbl_Stok_Paket;
    Dataset *Tbl_Stok_Paket_Detay;
    Dataset *Tbl_Doviz;
    Dataset *Tbl_Doviz_Lkp;
    Dataset *Tbl_Kur;
    Dataset *Tbl_Fiyat_Doviz;
    Dataset *Tbl_Teklif_Tipi;
    Dataset *Tbl_Siparis_Tipi;
    // Quotations
    Dataset *Tbl_Teklif;
    Dataset *Tbl_Teklif_Satir;
    Dataset *Tbl_Teklif_Opsiyon;
    Dataset *Tbl_Odeme_Plani;
    Dataset *Tbl_Dosyalar;
    Dataset *Tbl_TResim;
    Dataset *Tbl_Teklif_Liste;
    Dataset *Tbl_Teklif_Revize;
    Dataset *Tbl_Teklif_Urun_Fiyat;
    Dataset *Tbl_Fiyat_Analiz;
    Dataset *Tbl_Hatirlatma;
    Dataset *Tbl_Onayi_Gelen;
    Dataset *Tbl_Aktar;
    Dataset *Tbl_ATeklifSatir;
    Dataset *Tbl_AOpsiyon;
    Dataset *Tbl_AOdemePlani;
    Dataset *Tbl_ADosyalar;
    Dataset *Tbl_ATResim;
    // Orders
    Dataset *Tbl_Siparis;
    Dataset *Tbl_Siparis_Satir;
    Dataset *Tbl_Siparis_OdemePlani;
    Dataset *Tbl_Siparis_Dosyalar;
    Dataset *Tbl_Siparis_Teslimat;
    Dataset *Tbl_Siparis_Liste;
    // The change history of the open quotation / order (read-only, newest first).
    Dataset *Tbl_Teklif_Gecmis;
    Dataset *Tbl_Siparis_Gecmis;
    Dataset *Tbl_ASiparisSatir;
    Dataset *Tbl_SpAOdemePlani;
    Dataset *Tbl_SpADosyalar;
    // Follow-up and templates
    Dataset *Tbl_Randevu;
    Dataset *Tbl_Gorev;
    Dataset *Tbl_Cagri;
    Dataset *Tbl_Randevu_Liste;
    Dataset *Tbl_Gorev_Liste;
    Dataset *Tbl_Cagri_Liste;
    Dataset *Tbl_Cagri_Urun;
    Dataset *Tbl_Gorusme_Sekli;
    Dataset *Tbl_Gorusme_Duzeyi;
    Dataset *Tbl_Sablon;
    Dataset *Tbl_Rapor;         // a printed quotation's prepared lines
    Dataset *Tbl_Rapor_Siparis; // a printed order's prepared lines
    Dataset *Tbl_Raporlar;
    // The quotation lines an order takes over ("Tekliften Ekle"): apart from the report lists.
    Dataset *Tbl_Teklif_Sec;
    Dataset *Tbl_Analiz;

    // Scratch objects: every use replaces the statement text first.
    std::unique_ptr<fb::Statement> Tbl_Tmp;  // one-off statements on IBTransaction
    std::unique_ptr<fb::Statement> Tbl_Tmp1; // one-off statements on IBTransaction1
    Dataset *Tbl_Temp;                       // one-off look-ups on IBTransaction1
    Dataset *Tbl_Temp1;                      // one-off look-ups on IBTransaction
    Dataset *Tbl_CariBul;                    // one customer by ID

    // Opens <data folder>/<DATA_YOL>.FDB; closes the connection first. A DATA_YOL that is
    // no plain file name is refused before anything is opened.
    void connectTo(const DbSettings &settings, const QString &dataYol);
    void connectToPath(const fb::ConnectionParams &params);
    // Closes every dataset, rolls back what no window saved and detaches.
    void disconnect();
    // After the connection broke: lets go of every statement, transaction and dataset
    // tied to it without asking the server (their unsaved work is gone with the
    // server's transactions), then connects again with the same settings. Throws
    // when the server cannot be reached yet; a later call tries again.
    void reconnect();
    // The signed-in user's new password, for the reconnects to come.
    void passwordChanged(const QString &password) { IBDatabase.setPassword(password); }
    bool isConnected() const { return IBDatabase.isAttached(); }
    // The signed-in user's name that the change history records for this connection's
    // edits; kept over reconnections.
    void setSessionUser(const QString &name);
    const QString &sessionUser() const { return m_sessionUser; }

    // "Toplu KDV Güncelle": every product whose VAT rate is exactly `from` gets `to` (an
    // empty rate is no 0), in one statement on Tr_Tanim, committed; the number changed.
    int replaceVatRate(int from, int to);

    // Runs the program's "Alter trigger X inactive/active" statements: for this
    // connection only, committed at once on IBTransaction1.
    void alterTrigger(const QString &statement);

    // Document numbers: issue the next proposed number; advance the counter when a
    // document is saved with the number last proposed.
    QString Teklif_No() { return m_teklifNo.issue(); }
    QString Siparis_No() { return m_siparisNo.issue(); }
    bool advanceTeklifNo(const QString &savedNumber) { return m_teklifNo.advance(savedNumber); }
    bool advanceSiparisNo(const QString &savedNumber) { return m_siparisNo.advance(savedNumber); }
    DocumentNumbering &teklifNumbering() { return m_teklifNo; }
    DocumentNumbering &siparisNumbering() { return m_siparisNo; }

    // The money, quantity and document-currency styles, set from the settings row.
    DisplayStyles styles;
    void Para_Ondalik();
    void Miktar_Ondalik();
    void Para_Doviz_Ondalik();   // from the open quotation (Tbl_Teklif)
    void Para_Doviz_OndalikSP(); // from the open order (Tbl_Siparis)

    // The last-price list of the quotation editor: what the same customer was quoted
    // for the focused line's product in the latest earlier quotation holding it.
    // A user whose YONETICI is exactly "False" sees only his own quotations' prices.
    void Son_Fiyat(const QString &yonetici, const QString &adiSoyadi);
    // Whether a statement with one parameter gives any row, asked on Tbl_Temp (the
    // secondary transaction: what this user has added there but not saved counts too,
    // the main transaction's unsaved rows do not).
    bool anyRow(const QString &sql, const QString &param, const QVariant &value);
    // Its select, for a user who sees only his own quotations' prices or for one who sees all.
    static QString lastPriceSql(bool ownOnly);

    // The lookups the document editors read at each opening (currencies, customers'
    // names, document types, the settings): they stay open between openings and are
    // read again only when their table changed since, which one question to the server
    // tells for all of them (a table's row count and the sum of its record versions
    // change with every committed insert, update or delete, whoever made it).
    // With details: the document's detail datasets that are not open yet are opened in
    // the same question, each asked how many rows it has; one with none opens empty
    // without a read of its own.
    // With EmptyDetails::StayClosed a detail without rows is not opened at all (a print
    // reads a closed dataset as an empty one; an editor needs the columns to add a row).
    enum class EmptyDetails { Open, StayClosed };
    void openKeptLookups(const QList<Dataset *> &lookups, const QList<Dataset *> &details = {},
                         EmptyDetails empty = EmptyDetails::Open);
    // Prepares the question openKeptLookups would ask now, without asking it.
    void prepareKeptLookups(const QList<Dataset *> &lookups, const QList<Dataset *> &details = {});
    bool isKeptLookup(const Dataset *d) const { return m_keptTables.contains(d); }

    // A document header (TEKLIF, SIPARIS) with its customer's and currency's columns;
    // the table's alias is T.
    static QString headerSelect(const QString &table);
    // A printed document's lines (TEKLIF_SATIR, SIPARIS_SATIR; alias TS) with their product's
    // prices, texts and pictures, group name and currency symbol; no condition, no order.
    static QString preparedLinesSelect(const QString &table);

    QList<Dataset *> datasets() const { return m_datasets; }
    QList<fb::Transaction *> transactions();
    Dataset *dataset(const QString &name) const;

Q_SIGNALS:
    // The old connection's datasets are closed and a new connection is open.
    void reconnected();

private:
    struct KeptQuestion
    {
        QString sql; // empty: nothing to ask
        QHash<QString, QVariant> params;
        QList<Dataset *> closed; // details asked for their row count, in the select's order
        QList<Dataset *> apart;  // details whose parameters clash: opened on their own
    };
    KeptQuestion keptQuestion(const QList<Dataset *> &lookups, const QList<Dataset *> &details) const;
    void abandonConnection();
    QHash<const Dataset *, QString> m_keptTables;   // lookup -> its table
    QHash<const Dataset *, QString> m_keptVersions; // lookup -> the version its rows were read at
    Dataset *make(const QString &name, fb::Transaction &tr, const QString &sql, const QString &table = {},
                  const QString &generator = {}, const QString &key = QStringLiteral("ID"));
    void applySessionUser();
    QList<Dataset *> m_datasets;
    QString m_sessionUser;
    QString m_appliedSessionUser; // "<connection generation>/<name>" last set on the server
    DocumentNumbering m_teklifNo;
    DocumentNumbering m_siparisNo;
};

extern TFrm_DataModule *Frm_DataModule;
// The main data module, as the windows reach it.
inline TFrm_DataModule *dm() { return Frm_DataModule; }

} // namespace kv
