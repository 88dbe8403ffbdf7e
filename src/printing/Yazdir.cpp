#include "printing/Yazdir.h"

#include "data/ProgramFolder.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Error.h"
#include "report/DataSource.h"
#include "report/Engine.h"
#include "report/PreparedReport.h"
#include "report/designer/Designer.h"
#include "report/preview/PreviewWindow.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "runtime/WindowOpeners.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/GridProxyModel.h"
#include "words/AmountInWords.h"
#include "words/TurkishWords.h"

#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::yazdir {

namespace {


// A currency's name as the currency table gives it; the code itself when it has none.
QString currencyName(const QString &code)
{
    Dataset *d = Frm_DataModule->Tbl_Doviz_Lkp;
    if (!d->isActive())
        d->open();
    const int kod = d->fieldIndex(u"KOD"_s);
    const int tanim = d->fieldIndex(u"TANIM"_s);
    for (int r = 0; r < d->rowCount(); ++r)
        if (d->valueAt(r, kod).toString().compare(code, Qt::CaseInsensitive) == 0) {
            const QString name = d->valueAt(r, tanim).toString().trimmed();
            return name.isEmpty() ? code : name;
        }
    return code;
}

// The templates' own variables. Yazi_Doviz, the total in words as older layouts print
// it, reads the quotation header (also while an order is printed, as they expect).
// Yazi_Tutar, ours, reads the printed document's own header (Fr_TU: a quotation or an
// order), in Turkish with its currency ("... Türk Lirası OtuzBir Kuruş").
std::optional<QVariant> variable(const QString &name)
{
    if (name.compare(u"Yazi_Doviz"_s, Qt::CaseInsensitive) == 0) {
        Dataset *h = Frm_DataModule ? Frm_DataModule->Tbl_Teklif : nullptr;
        if (!h || !h->isActive() || h->currentRow() < 0)
            return QVariant(QString());
        return QVariant(amountInWords(h->value(u"GENEL_TOPLAM"_s).toDouble()));
    }
    if (name.compare(u"Yazi_Tutar"_s, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const std::shared_ptr<report::DataSource> h = engine().source(u"Fr_TU"_s);
    if (!h || h->currentRow() < 0 || !h->hasField(u"GENEL_TOPLAM"_s))
        return QVariant(QString());
    const QString code = h->value(u"PARA_BIRIMI"_s).toString();
    return QVariant(turkishAmountInWords(h->value(u"GENEL_TOPLAM"_s).toDouble(), currencyName(code),
                                         currencySubunitName(code)));
}

void requeryIfOpen(Dataset *ds)
{
    if (ds->isActive())
        ds->requery();
}

// The signed-in user's own row, without the password column.
Dataset *signedInUserStamp()
{
    if (!Frm_DataModule_Firma || !Frm_DataModule_Firma->isConnected())
        return nullptr; // no one signed in (tools that print without the registry)
    Dataset *users = Rights::currentUser();
    const QVariant id = users && users->isActive() && users->currentRow() >= 0 ? users->value(u"ID"_s) : QVariant();
    Frm_DataModule_Firma->openStamp(id);
    return Frm_DataModule_Firma->Tbl_Kase;
}

// The signed-in company's row of the registry.
Dataset *signedInCompany()
{
    if (!Frm_DataModule_Firma || !Frm_DataModule_Firma->isConnected())
        return nullptr;
    Dataset *companies = Frm_DataModule_Firma->Tbl_Firmalar;
    const QVariant id =
        companies->isActive() && companies->currentRow() >= 0 ? companies->value(u"ID"_s) : QVariant();
    Frm_DataModule_Firma->openCompanyDetails(id);
    return Frm_DataModule_Firma->Tbl_Firma_Bilgi;
}

// The signed-in user and company, which every layout may print.
void bindSession()
{
    engine().bind(u"Fr_Kase"_s, signedInUserStamp());
    engine().bind(u"Fr_Firma"_s, signedInCompany());
}

bool load(const QString &path)
{
    QString error;
    if (engine().load(path, &error)) {
        bindSession();
        return true;
    }
    ui::Dialogs::instance().message(nullptr, u"Hata"_s, error, ui::Icon::Error);
    return false;
}


} // namespace

report::Engine &engine()
{
    static report::Engine *e = [] {
        auto *created = new report::Engine;
        created->setVariableResolver(&variable);
        return created;
    }();
    return *e;
}

QStringList sorguGrupTexts()
{
    return {u"Standart"_s, u"Ürün Grubu"_s, u"Para Birimi"_s, u"Marka"_s, u"Model"_s};
}

QString preparedLinesSql(int sorguGrup, Belge belge)
{
    const bool order = belge == Siparis;
    const QString sql = TFrm_DataModule::preparedLinesSelect(order ? u"SIPARIS_SATIR"_s : u"TEKLIF_SATIR"_s)
                        + (order ? u" WHERE TS.SIPARIS_ID = :ID"_s : u" WHERE TS.TEKLIF_ID = :ID"_s);
    switch (sorguGrup) {
    case 0:
        return sql + u" ORDER BY TS.SIRA"_s;
    case 1:
        return sql + u" ORDER BY G.PR_NAME, TS.SIRA"_s;
    case 2:
        return sql + u" ORDER BY TS.PARA_BIRIMI, TS.SIRA"_s;
    case 3:
        return sql + u" ORDER BY S.MARKA, TS.SIRA"_s;
    case 4:
        return sql + u" ORDER BY S.MODEL, TS.SIRA"_s;
    default:
        return sql; // in the order the database returns them
    }
}

QString layoutFolder() { return ProgramFolder::path() + u"/Rapor"_s; }

bool numberCheck(Belge belge)
{
    Dataset *h = belge == Siparis ? dm()->Tbl_Siparis : dm()->Tbl_Teklif;
    if (h->isEditing())
        h->post();
    // On the secondary transaction: only committed documents.
    const bool taken = dm()->anyRow(belge == Siparis ? u"select evrak_no from siparis where evrak_no=:p1"_s
                                                     : u"select evrak_no from teklif where evrak_no=:p1"_s,
                                    u"p1"_s, h->value(u"EVRAK_NO"_s));
    if (!taken)
        return false;
    // The counter as saved by whoever took the number.
    if (dm()->Tbl_Tanimlar->isActive())
        dm()->Tbl_Tanimlar->requery();
    h->edit();
    h->setValue(u"EVRAK_NO"_s, belge == Siparis ? dm()->Siparis_No() : dm()->Teklif_No());
    h->post();
    h->edit();
    return true;
}

bool numberCheckQuotation() { return numberCheck(Teklif); }

namespace {
// A printed document's header as Fr_TU, with what one layout for both kinds (the contract)
// needs besides the header's own columns: BELGE, "teklif" or "sipariş", and KONU, the
// subject, whichever column the kind keeps it in.
class HeaderSource : public report::DatasetSource
{
public:
    HeaderSource(Dataset *header, bool order) : DatasetSource(header), m_order(order) {}
    QStringList fieldNames() const override { return DatasetSource::fieldNames() << u"BELGE"_s << u"KONU"_s; }
    bool hasField(const QString &field) const override
    {
        return isBelge(field) || isKonu(field) || DatasetSource::hasField(field);
    }
    QVariant value(const QString &field) const override
    {
        if (isBelge(field))
            return m_order ? u"sipariş"_s : u"teklif"_s;
        if (isKonu(field))
            return DatasetSource::value(m_order ? u"SIPARIS_KONUSU"_s : u"TEKLIFIN_KONUSU"_s);
        return DatasetSource::value(field);
    }

private:
    static bool isBelge(const QString &f) { return f.compare(u"BELGE"_s, Qt::CaseInsensitive) == 0; }
    static bool isKonu(const QString &f) { return f.compare(u"KONU"_s, Qt::CaseInsensitive) == 0; }
    bool m_order;
};

// The open document's datasets as the layouts name them, its lines prepared by linesSql.
// Orders have no options or pictures: empty, so a layout for both kinds (the contract)
// prints none and has nothing to warn about.
void bindDocument(Belge belge, const QString &linesSql)
{
    const bool order = belge == Siparis;
    Dataset *h = order ? dm()->Tbl_Siparis : dm()->Tbl_Teklif;
    Dataset *prepared = order ? dm()->Tbl_Rapor_Siparis : dm()->Tbl_Rapor;
    prepared->close();
    prepared->setSelectSql(linesSql);
    prepared->setParam(u"ID"_s, h->value(u"ID"_s));
    prepared->open();
    report::Engine &e = engine();
    e.bind(u"Fr_TU"_s, std::make_shared<HeaderSource>(h, order));
    e.bind(u"Fr_TA"_s, prepared);
    const auto quotationOnly = [order](Dataset *quotation) -> std::shared_ptr<report::DataSource> {
        if (order)
            return std::make_shared<report::TableSource>();
        return std::make_shared<report::DatasetSource>(quotation);
    };
    e.bind(u"Fr_TR"_s, quotationOnly(dm()->Tbl_TResim));
    e.bind(u"Fr_TN"_s, dm()->Tbl_Tanimlar);
    e.bind(u"Fr_TO"_s, quotationOnly(dm()->Tbl_Teklif_Opsiyon));
    e.bind(u"FR_OP"_s, order ? dm()->Tbl_Siparis_OdemePlani : dm()->Tbl_Odeme_Plani);
}
} // namespace

void prepareDocument(Belge belge, int sorguGrup, bool viewing, bool reread)
{
    const bool order = belge == Siparis;
    Dataset *h = order ? dm()->Tbl_Siparis : dm()->Tbl_Teklif;
    Dataset *lines = order ? dm()->Tbl_Siparis_Satir : dm()->Tbl_Teklif_Satir;
    if (!viewing) {
        // A pending change of the line is printed, not lost.
        if (lines->isActive() && lines->currentRow() >= 0) {
            lines->edit();
            lines->post();
        }
        if (h->isEditing())
            h->post();
    }
    if (reread) {
        h->refreshRow();
        requeryIfOpen(lines);
        if (order) {
            requeryIfOpen(dm()->Tbl_Siparis_OdemePlani);
        } else {
            requeryIfOpen(dm()->Tbl_Teklif_Opsiyon);
            requeryIfOpen(dm()->Tbl_Odeme_Plani);
        }
    }
    bindDocument(belge, preparedLinesSql(sorguGrup, belge));
}

void prepareQuotation(int sorguGrup, bool viewing, bool reread)
{
    prepareDocument(Teklif, sorguGrup, viewing, reread);
}

void preview(QWidget *parent, const QString &layoutPath)
{
    if (!load(layoutPath))
        return;
    QStringList notes;
    std::unique_ptr<report::PreparedReport> prepared;
    if (!Application::guarded([&] { prepared = engine().prepare(&notes); }))
        return;
    report::PreviewWindow w(std::move(prepared), notes, parent);
    ui::ModalOpener::exec(&w);
}

bool pdf(const QString &layoutPath, const QString &pdfPath, QString *error)
{
    if (!engine().load(layoutPath, error))
        return false;
    if (engine().fileName().isEmpty()) { // a missing file loads as an empty report
        *error = u"Çıktı şablonu bulunamadı: %1"_s.arg(layoutPath);
        return false;
    }
    bindSession();
    return engine().prepare()->exportPdf(pdfPath, error);
}

void design(QWidget *parent, const QString &layoutPath)
{
    if (!load(layoutPath))
        return;
    report::Designer d(engine(), {u"Yazi_Doviz"_s, u"Yazi_Tutar"_s}, parent);
    d.setSuggestedPath(layoutPath);
    ui::ModalOpener::exec(&d);
}

void sozlesme(QWidget *parent, bool designing, Belge belge)
{
    const bool order = belge == Siparis;
    Dataset *h = order ? dm()->Tbl_Siparis : dm()->Tbl_Teklif;
    const bool ok = Application::guarded([&] {
        if (h->isEditing())
            h->post();
        h->refreshRow();
        requeryIfOpen(order ? dm()->Tbl_Siparis_Satir : dm()->Tbl_Teklif_Satir);
        bindDocument(belge, preparedLinesSql(-1, belge) + u" ORDER BY TS.SIRA, TS.PARA_BIRIMI, G.PR_NAME"_s);
    });
    if (!ok)
        return;
    const QString path = layoutFolder() + u"/Sozlesme.fr3"_s;
    if (designing)
        design(parent, path);
    else
        preview(parent, path);
}

void listeyiYazdir(QWidget *parent, bool designing, ui::DataGrid *grid)
{
    Dataset *list = dm()->Tbl_Teklif_Liste;
    // The rows the page shows, after its filter, in the query's order.
    QList<int> rows;
    if (grid)
        rows = grid->shownRecords();
    engine().bind(u"Fr_TU"_s, std::make_shared<report::DatasetSource>(list, rows));
    const QString path = layoutFolder() + u"/Teklif_Listesi.fr3"_s;
    if (designing)
        design(parent, path);
    else
        preview(parent, path);
}

void registerOpeners(std::function<ui::DataGrid *()> list)
{
    WindowOpeners::set(u"Listeyi Yazdır/Yazdır"_s, [list](QWidget *parent) { listeyiYazdir(parent, false, list()); });
    WindowOpeners::set(u"Listeyi Yazdır/Çıktı Tasarla"_s,
                       [list](QWidget *parent) { listeyiYazdir(parent, true, list()); });
}

} // namespace kv::yazdir
