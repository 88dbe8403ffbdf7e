/*
 * Creates, opens, copies, revises and deletes quotations for the list windows, working on the data
 * module's shared datasets. An opening positions or inserts the header, opens the lines and
 * lookups with openDetails() and only then shows the modal editor. The database work runs inside
 * Application::guarded(), whose result decides whether the editor appears. Copy and revision clone
 * the header, reopen Tbl_Teklif on the clone and then copy the child rows, so whatever they need
 * from the source is read before that. warmUpSteps() prepares the same statements ahead of time,
 * and registerOpeners() ties the commands to their menu names.
 */
#include "documents/TeklifKomutlari.h"

#include "data/History.h"
#include "data/TriggerSwitch.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "documents/DocumentCommands.h"
#include "documents/Teklif_Formu.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "runtime/WindowOpeners.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QDate>
#include <optional>

using namespace Qt::StringLiterals;

namespace kv::teklif {

namespace {


// The editor is a local object run modally, so the call returns only after the window is closed,
// and the window is destroyed on return.
void showEditor(QWidget *parent, TFrm_Teklif::Mode mode)
{
    TFrm_Teklif editor(mode, parent);
    ui::ModalOpener::exec(&editor);
}

// The quotation a list shows as current (the quotation page's list when none is
// named), or none (an empty or filtered-out list).
Dataset *focusedQuotation(Dataset *list = nullptr)
{
    return documents::focused(list ? list : dm()->Tbl_Teklif_Liste);
}

bool mayChange(QWidget *parent, Dataset *row)
{
    return mayChangeQuotation(parent, row->value(u"TEKLIF_SON_DURUM"_s).toString());
}

// The header on the quotation a copy or revision starts from.
Dataset *openSource(const QVariant &source)
{
    // The null second argument picks the single-row form even for a member of a revision chain, so
    // an empty result means that this very quotation is gone.
    openHeader(source, {});
    documents::openSettingsAndUsers();
    Dataset *h = dm()->Tbl_Teklif;
    if (h->isEmpty())
        throw fb::Error(u"Teklif bulunamadı; başka bir kullanıcı silmiş olabilir."_s);
    return h;
}

// These stay off while a copy or revision clones the header, and in a revision also while the old
// row is marked. They are restored before the new header is edited.
const QStringList kHeaderTriggers = {u"T_TEKLIF_BU"_s, u"T_TEKLIF_BU1"_s};

void undoOpening() { documents::undoOpening(dm()->Tbl_Teklif); }

} // namespace

// The status is compared exactly as stored: an ordinary user passes with BEKLEMEDE and is refused
// with ONAYLANDI.
bool mayChangeQuotation(QWidget *parent, const QString &status)
{
    const bool allowed = Rights::isAdministrator() ||
                         (Rights::role() == Rights::Role::Ordinary && status == u"BEKLEMEDE"_s);
    return ui::granted(parent, allowed);
}

void openHeader(const QVariant &id, const QVariant &revizyonId)
{
    Dataset *h = dm()->Tbl_Teklif;
    // The chain form needs both values. With either one null, openHeaderRow() takes over and id
    // alone decides between one quotation and all of them.
    if (id.isNull() || revizyonId.isNull()) {
        documents::openHeaderRow(h, u"TEKLIF"_s, id);
        return;
    }
    h->close();
    h->setSelectSql(TFrm_DataModule::headerSelect(u"TEKLIF"_s) + u" where  T.revizyon_id = :ID ORDER BY T.ID"_s);
    // The parameter is named ID but receives the chain's id; the row's own id serves only to
    // position the dataset. With id 12 in chain 7, the rows whose revizyon_id is 7 are read and 12
    // is made current.
    h->setParam(u"ID"_s, revizyonId);
    h->open();
    h->locate(u"ID"_s, id);
}

void openDetails()
{
    // Datasets that are already active are left as they are, which is what lets the warm-up open
    // the two stock lists early.
    for (Dataset *d : {dm()->Tbl_Teklif_Satir, dm()->Tbl_Stok_Grup_Liste, dm()->Tbl_Stok_Liste})
        if (!d->isActive())
            d->open();
    // The first list holds the lookups, the second the rows that belong to the quotation.
    // warmUpSteps() repeats both lists, so a dataset added here belongs there too.
    dm()->openKeptLookups({dm()->Tbl_Teklif_Tipi, dm()->Tbl_Lkp_Cari, dm()->Tbl_Doviz_Lkp, dm()->Tbl_Tanimlar},
                          {dm()->Tbl_Teklif_Opsiyon, dm()->Tbl_Odeme_Plani, dm()->Tbl_Dosyalar, dm()->Tbl_TResim});
    // The user table lives in the company data module, which may be absent or disconnected; the
    // quotation then opens without it.
    if (Frm_DataModule_Firma && Frm_DataModule_Firma->isConnected() && !Frm_DataModule_Firma->Tbl_Kullanici->isActive())
        Frm_DataModule_Firma->Tbl_Kullanici->open();
}

// Nothing runs here: the caller gets closures and carries them out one by one later.
QList<std::function<void()>> warmUpSteps()
{
    using Step = std::function<void()>;
    // Everything is looked up when the step runs: the connection may have gone meanwhile.
    const auto step = [](Step f) -> Step {
        // The connection is tested at the start of each step, not once for the list, so a
        // connection lost in between ends the step with an error before f() touches the data
        // module.
        return [f] {
            if (!Frm_DataModule || !Frm_DataModule->isConnected())
                throw fb::Error(u"Bağlantı yok."_s);
            f();
        };
    };
    // Takes a function instead of a text so that the statement is built when the step runs; the
    // price statement, for instance, depends on the rights at that moment.
    const auto prepare = [step](std::function<QString()> sql) {
        return step([sql] {
            // Handed back to the connection when it goes out of scope, for the opening's own.
            fb::Statement st(dm()->IBDatabase, dm()->IBTransaction, sql());
            st.prepare();
        });
    };
    // The dataset is also fetched late. A null or already active one is skipped without an error.
    // As a plain function pointer is expected, the lambdas passed in cannot capture anything.
    const auto prepareDataset = [step](Dataset *(*which)()) {
        return step([which] {
            if (Dataset *d = which(); d && !d->isActive())
                d->prepareAhead();
        });
    };
    const auto lookups = [] {
        return QList<Dataset *>{dm()->Tbl_Teklif_Tipi, dm()->Tbl_Lkp_Cari, dm()->Tbl_Doviz_Lkp, dm()->Tbl_Tanimlar};
    };
    const auto details = [] {
        return QList<Dataset *>{dm()->Tbl_Teklif_Opsiyon, dm()->Tbl_Odeme_Plani, dm()->Tbl_Dosyalar, dm()->Tbl_TResim};
    };
    return {
        // A QString, not the builder of one: the parts are gone once the lambda returns.
        prepare([]() -> QString {
            return TFrm_DataModule::headerSelect(u"TEKLIF"_s) + documents::headerRowCondition();
        }),
        prepareDataset([] { return dm()->Tbl_Teklif_Satir; }),
        step([] {
            // Opened outright and not just prepared, so openDetails() finds them active and skips
            // them.
            for (Dataset *d : {dm()->Tbl_Stok_Grup_Liste, dm()->Tbl_Stok_Liste})
                if (!d->isActive())
                    d->open();
        }),
        step([lookups] { dm()->openKeptLookups(lookups()); }),
        step([lookups, details] { dm()->prepareKeptLookups(lookups(), details()); }),
        prepareDataset([] { return dm()->Tbl_Teklif_Opsiyon; }),
        prepareDataset([] { return dm()->Tbl_Odeme_Plani; }),
        prepareDataset([] { return dm()->Tbl_Dosyalar; }),
        prepareDataset([] { return dm()->Tbl_TResim; }),
        prepareDataset([] { return dm()->Tbl_Cari_Notlar; }),
        prepare([]() -> QString { return TFrm_DataModule::lastPriceSql(Rights::yonetici() == u"False"_s); }),
        step([] { dm()->IBDatabase.storedColumns(dm()->IBTransaction, u"TEKLIF"_s); }),
        prepareDataset([]() -> Dataset * {
            // Null when the company data module is missing or disconnected, which makes
            // prepareDataset() do nothing.
            return Frm_DataModule_Firma && Frm_DataModule_Firma->isConnected() ? Frm_DataModule_Firma->Tbl_Kullanici
                                                                               : nullptr;
        }),
    };
}

void teklifEkle(QWidget *parent, const QVariant &customerId)
{
    const bool ok = Application::guarded([&] {
        Dataset *h = dm()->Tbl_Teklif;
        documents::insertHeader(h, u"TEKLIF"_s, dm()->Teklif_No(),
                                {u"PARA_BIRIMI"_s, u"GECERLILIK_SURESI"_s, u"ODEME"_s, u"TESLIM_SURESI"_s,
                                 u"TESLIM_YERI"_s, u"TESLIM_SEKLI"_s, u"OPSIYON"_s, u"BANKA_BILGILERI"_s,
                                 u"UST_YAZI"_s, u"ALT_YAZI"_s, u"ON_YAZI"_s},
                                customerId);
        // Posted at once, so the quotation is a stored row before openDetails() opens the datasets
        // around it.
        h->post();
        openDetails();
    });
    // The editor is shown outside the guarded block, once the opening has succeeded. If a step
    // failed, the opening is undone, since a header may have been inserted already.
    if (ok)
        showEditor(parent, TFrm_Teklif::New);
    else
        undoOpening();
}

void musteriyeTeklifEkle(QWidget *parent)
{
    Dataset *list = dm()->Tbl_Cari_Liste;
    // Without a shown customer row the command ends here, before any quotation is inserted.
    if (!ui::DataGrid::selectShownRow(list))
        return;
    teklifEkle(parent, list->value(u"ID"_s));
}

bool teklifAc(QWidget *parent, const QVariant &id, const QVariant &revizyonId, bool view)
{
    const bool ok = Application::guarded([&] {
        openHeader(id, revizyonId);
        // The list may be older than the database, so the row can be gone by now. Throwing inside
        // the guarded block makes ok false and keeps the editor from being shown.
        if (dm()->Tbl_Teklif->isEmpty())
            throw fb::Error(u"Teklif bulunamadı; başka bir kullanıcı silmiş olabilir."_s);
        openDetails();
    });
    if (ok)
        showEditor(parent, view ? TFrm_Teklif::View : TFrm_Teklif::Edit);
    // True tells that the editor was shown, whatever the user then did in it.
    return ok;
}

bool teklifDuzenle(QWidget *parent, Dataset *list)
{
    Dataset *row = focusedQuotation(list);
    if (!row) {
        documents::info(parent, u"Değiştirilecek kayıt bulunumadı !"_s);
        return false;
    }
    // The rights are tested before the header is opened, so a refusal leaves the shared datasets
    // untouched.
    if (!mayChange(parent, row))
        return false;
    // A null REVIZYON_ID opens this one quotation; otherwise its whole chain is opened with this
    // row current.
    return teklifAc(parent, row->value(u"ID"_s), row->value(u"REVIZYON_ID"_s), false);
}

// Viewing needs no rights test, unlike teklifDuzenle().
bool teklifIncele(QWidget *parent, Dataset *list)
{
    Dataset *row = focusedQuotation(list);
    if (!row) {
        documents::info(parent, u"Kayıt bulunumadı !"_s);
        return false;
    }
    return teklifAc(parent, row->value(u"ID"_s), row->value(u"REVIZYON_ID"_s), true);
}


// Each entry gives the table, its dataset, the triggers to keep off and the reading order, with
// TEKLIF_ID linking the rows to their quotation. Options and lines go by SIRA and then ID, so two
// lines that share SIRA 3 are copied in ID order. Both callers have the header on the new
// quotation and the details open before they call this.
void copyChildren(const QVariant &from, const QVariant &to)
{
    // The payment plan keeps its order: rows are read in ID order and copied one by one.
    documents::copyChildren(
        dm()->Tbl_Teklif,
        {{u"DOSYALAR"_s, dm()->Tbl_Dosyalar, {}, u"ID"_s},
         {u"TRESIM"_s, dm()->Tbl_TResim, {}, u"ID"_s},
         {u"ODEME_PLANI"_s, dm()->Tbl_Odeme_Plani, {}, u"ID"_s},
         {u"TEKLIF_OPSIYON"_s, dm()->Tbl_Teklif_Opsiyon, {u"T_TEKLIF_OPSIYON_BU"_s}, u"SIRA, ID"_s},
         {u"TEKLIF_SATIR"_s, dm()->Tbl_Teklif_Satir, {u"T_TEKLIF_SATIR_BI"_s, u"T_TEKLIF_SATIR_BU"_s}, u"SIRA, ID"_s}},
        u"TEKLIF_ID"_s, from, to, u"Teklif satırları kopyalanıyor..."_s);
}

void teklifSil(QWidget *parent)
{
    Dataset *row = focusedQuotation();
    if (!row) {
        documents::info(parent, u"Silinecek kayıt bulunumadı !"_s);
        return;
    }
    if (!ui::granted(parent, Rights::isAdministrator()))
        return;
    if (!ui::Dialogs::instance().question(parent, u"Dikkat"_s, u"Bu kaydı silmek istiyor musunuz ?"_s,
                                          ui::Icon::Warning))
        return;
    // An accepted quotation is kept even from administrators, who are the only ones to get this
    // far.
    if (row->value(u"TEKLIF_SON_DURUM"_s).toString() == u"KABUL EDİLDİ"_s) {
        documents::info(parent, u"Kabul edilen teklif silinemez !"_s);
        return;
    }
    Application::guarded([&] {
        // After quotation 7 is revised into 12, both rows carry REVIZYON_ID 7, so deleting by the
        // chain removes the two together. A quotation that was never revised has null here and is
        // deleted by its own ID.
        const QVariant chain = row->value(u"REVIZYON_ID"_s);
        fb::Statement &st = *dm()->Tbl_Tmp;
        if (chain.isNull()) {
            st.setSql(u"delete from teklif where id =:PR_ID"_s);
            st.setParam(u"PR_ID"_s, row->value(u"ID"_s));
        } else {
            // The current quotation and all its old revisions go together.
            st.setSql(u"delete from teklif where revizyon_id =:PR_REV"_s);
            st.setParam(u"PR_REV"_s, chain);
        }
        st.execute();
        documents::commitAndRefresh(dm()->Tbl_Teklif_Liste);
    });
}

void durumDegistir(QWidget *parent, const QString &status)
{
    documents::setStatus(parent, dm()->Tbl_Teklif_Liste, u"TEKLIF_SON_DURUM"_s, status);
}

bool teklifKopyala(QWidget *parent, Dataset *list)
{
    Dataset *row = focusedQuotation(list);
    if (!row) {
        documents::info(parent, u"Kayıt bulunumadı !"_s);
        return false;
    }
    const QVariant source = row->value(u"ID"_s);
    const bool ok = Application::guarded([&] {
        Dataset *h = openSource(source);
        // h is the shared Tbl_Teklif, which moves to the copy further down, so the validity term
        // and the number are saved while it still shows the source.
        const QVariant suresi = h->value(u"GECERLILIK_SURESI"_s);
        const QString number = h->value(u"EVRAK_NO"_s).toString();
        // The copy is one line of the new quotation's history, not one per copied value.
        history::Batch batch(*dm()->Tbl_Tmp1);
        QVariant copy;
        {
            // The block limits how long the header triggers are off: only the cloning runs without
            // them, and the edit of the copy below has them back.
            TriggersOff off(*dm()->Tbl_Tmp1, kHeaderTriggers);
            copy = documents::cloneHeader(h);
            off.restore();
        }
        // From here the header reads the copy alone.
        openHeader(copy, {});
        // The clone still carries the source's values. It becomes a quotation of its own with a
        // new number, today's date, pending status and no reminder. Clearing the revision fields
        // keeps the copy of a revised quotation out of the source's chain.
        h->edit();
        h->setValue(u"EVRAK_NO"_s, dm()->Teklif_No());
        const QDate today = QDate::currentDate();
        h->setValue(u"TARIH"_s, today);
        // The source's term is counted from today: 30 days from 1 March gives 31 March. An empty
        // term converts to 0, which makes today the last day.
        h->setValue(u"GECERLILIK_TARIHI"_s, today.addDays(suresi.toInt()));
        h->setValue(u"ANIMSAT"_s, u"False"_s);
        h->setValue(u"HATIRLATMA"_s, QVariant());
        h->setValue(u"TEKLIF_SON_DURUM"_s, u"BEKLEMEDE"_s);
        h->setValue(u"REVIZYON"_s, 0);
        h->setValue(u"REVIZYON_ID"_s, QVariant());
        h->setValue(u"REVIZYON_TARIHI"_s, QVariant());
        h->post();
        openDetails();
        copyChildren(source, copy);
        // The history line names the source by its old number, since EVRAK_NO in h is the copy's
        // by now.
        batch.finish(*dm()->Tbl_Tmp, u"TEKLIF"_s, copy, history::copiedFrom(u"Teklif"_s, number));
    });
    if (ok)
        showEditor(parent, TFrm_Teklif::New);
    else
        undoOpening();
    return ok;
}

// Unlike a copy, a revision keeps number and date: the old row is marked and its clone becomes the
// current quotation.
void teklifRevizyon(QWidget *parent)
{
    Dataset *row = focusedQuotation();
    if (!row) {
        documents::info(parent, u"Kayıt bulunumadı !"_s);
        return;
    }
    if (!mayChange(parent, row))
        return;
    const QVariant source = row->value(u"ID"_s);
    const bool ok = Application::guarded([&] {
        Dataset *h = openSource(source);
        const QString number = h->value(u"EVRAK_NO"_s).toString();
        history::Batch batch(*dm()->Tbl_Tmp1);
        QVariant current;
        QVariant chain;
        {
            TriggersOff off(*dm()->Tbl_Tmp1, kHeaderTriggers);
            // The revised row becomes history.
            h->edit();
            // REVIZYON is 1 on a row that has become history and 0 on the current one.
            h->setValue(u"REVIZYON"_s, 1);
            // The first revision founds the chain with the row's own ID: quotation 7 gets
            // REVIZYON_ID 7. When its successor 12 is revised later, the value is already 7 and
            // stays, so the chain keeps one id throughout.
            if (h->value(u"REVIZYON_ID"_s).isNull())
                h->setValue(u"REVIZYON_ID"_s, source);
            h->setValue(u"REVIZYON_TARIHI"_s, QDate::currentDate());
            h->post();
            chain = h->value(u"REVIZYON_ID"_s);
            // Cloned only after the post, so the new row takes over the chain id that was just
            // written.
            current = documents::cloneHeader(h);
            off.restore();
        }
        // The whole chain, positioned on the new current row: the revision list moves
        // between its rows.
        openHeader(current, chain);
        // The clone also took over the marks of the old row, so the revision flag and date are
        // reset. This post runs with the header triggers on again.
        h->edit();
        h->setValue(u"REVIZYON"_s, 0);
        h->setValue(u"REVIZYON_TARIHI"_s, QVariant());
        h->post();
        openDetails();
        // The rows are copied, not moved, so the old revision keeps its own lines and plan.
        copyChildren(source, current);
        batch.finish(*dm()->Tbl_Tmp, u"TEKLIF"_s, current, history::revised(u"Teklif"_s, number));
    });
    if (ok)
        showEditor(parent, TFrm_Teklif::New);
    else
        undoOpening();
}

void registerOpeners()
{
    WindowOpeners::set(u"Teklif Sil"_s, &teklifSil);
    // Commands with more parameters than the parent are wrapped in a lambda, which leaves the
    // others at their defaults: here the quotation page's own list.
    WindowOpeners::set(u"Teklif Kopyala"_s, [](QWidget *parent) { teklifKopyala(parent); });
    WindowOpeners::set(u"Teklif Revizyon"_s, &teklifRevizyon);
    // Menu caption on the left, stored value on the right. mayChangeQuotation() and teklifSil()
    // compare with the stored spelling, so a change here has to be made there too.
    const QList<QPair<QString, QString>> statuses = {
        {u"Beklemede"_s, u"BEKLEMEDE"_s},       {u"Onaylandı"_s, u"ONAYLANDI"_s},
        {u"Gönderildi"_s, u"GÖNDERİLDİ"_s},     {u"Ertelendi"_s, u"ERTELENDİ"_s},
        {u"Kabul Edildi"_s, u"KABUL EDİLDİ"_s}, {u"İptal Edildi"_s, u"İPTAL EDİLDİ"_s}};
    // "Teklif Durumunu Değiştir/Onaylandı", for example, writes ONAYLANDI. The status is captured
    // by value because the handler is called after this list is gone.
    for (const auto &[item, status] : statuses)
        WindowOpeners::set(u"Teklif Durumunu Değiştir/"_s + item,
                           [status](QWidget *parent) { durumDegistir(parent, status); });
    WindowOpeners::set(u"Teklif Ekle"_s, [](QWidget *parent) { teklifEkle(parent); });
    WindowOpeners::set(u"Müşteriye Teklif Ekle"_s, &musteriyeTeklifEkle);
    WindowOpeners::set(u"Teklif Düzenle"_s, [](QWidget *parent) { teklifDuzenle(parent); });
    WindowOpeners::set(u"Teklif İncele"_s, [](QWidget *parent) { teklifIncele(parent); });
}

} // namespace kv::teklif
