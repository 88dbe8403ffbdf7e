/*
 * Carries out the order commands: create, open, delete, copy and change status. Commands that end
 * in the editor first prepare the shared datasets of the data module inside Application::guarded,
 * header before details, and show the modal editor only if that succeeded. The editor works on
 * those same datasets, so the order of these steps matters. registerOpeners ties the commands to
 * the window names by which they are called.
 */
#include "documents/SiparisKomutlari.h"

#include "data/OrderStatus.h"
#include "data/History.h"
#include "data/TriggerSwitch.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "documents/DocumentCommands.h"
#include "documents/Siparis_Formu.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "runtime/WindowOpeners.h"
#include "ui/Confirm.h"
#include "ui/Dialogs.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace kv::siparis {

namespace {


Dataset *focusedOrder() { return documents::focused(dm()->Tbl_Siparis_Liste); }

// The editor lives on the stack and runs modally, so the call returns only once it is closed. The
// header and details must already be open.
void showEditor(QWidget *parent, TFrm_Siparis::Mode mode)
{
    TFrm_Siparis editor(mode, parent);
    ui::ModalOpener::exec(&editor);
}

void undoOpening() { documents::undoOpening(dm()->Tbl_Siparis); }

const QString kGone = u"Sipariş bulunamadı; başka bir kullanıcı silmiş olabilir."_s;

} // namespace

// Expects the header to stand on its order already. The three datasets in the loop are opened only
// if closed; the rest is left to the shared helpers.
void openDetails()
{
    for (Dataset *d : {dm()->Tbl_Siparis_Satir, dm()->Tbl_Stok_Grup_Liste, dm()->Tbl_Stok_Liste})
        if (!d->isActive())
            d->open();
    dm()->openKeptLookups({dm()->Tbl_Siparis_Tipi, dm()->Tbl_Lkp_Cari, dm()->Tbl_Doviz_Lkp, dm()->Tbl_Tanimlar},
                          {dm()->Tbl_Siparis_OdemePlani, dm()->Tbl_Siparis_Dosyalar, dm()->Tbl_Siparis_Teslimat});
    documents::openSettingsAndUsers();
}

// The header is posted before the details are opened, so the order exists when its child rows are
// read or added. Any exception up to that point skips the editor and undoes the opening instead.
void siparisEkle(QWidget *parent, const QVariant &customerId)
{
    const bool ok = Application::guarded([&] {
        Dataset *h = dm()->Tbl_Siparis;
        documents::insertHeader(h, u"SIPARIS"_s, dm()->Siparis_No(),
                                {u"PARA_BIRIMI"_s, u"ODEME"_s, u"TESLIM_SURESI"_s, u"TESLIM_YERI"_s, u"TESLIM_SEKLI"_s,
                                 u"OPSIYON"_s, u"BANKA_BILGILERI"_s},
                                customerId);
        Dataset *t = dm()->Tbl_Tanimlar;
        // The general terms become the order's footer text only if the settings have a row.
        if (!t->isEmpty())
            h->setValue(u"ALT_YAZI"_s, t->value(u"SIPARIS_GENEL_SARTLAR"_s));
        h->post();
        openDetails();
    });
    if (ok)
        showEditor(parent, TFrm_Siparis::New);
    else
        undoOpening();
}

// Does nothing when no customer is focused in the list.
void musteriyeSiparisEkle(QWidget *parent)
{
    if (Dataset *list = documents::focused(dm()->Tbl_Cari_Liste))
        siparisEkle(parent, list->value(u"ID"_s));
}

void siparisAc(QWidget *parent, const QVariant &id, bool view)
{
    const bool ok = Application::guarded([&] {
        documents::openHeaderRow(dm()->Tbl_Siparis, u"SIPARIS"_s, id);
        // The order may have been deleted since the list was read. Throwing makes guarded return
        // false, so no editor opens on an empty header.
        if (dm()->Tbl_Siparis->isEmpty())
            throw fb::Error(kGone);
        openDetails();
    });
    if (ok)
        showEditor(parent, view ? TFrm_Siparis::View : TFrm_Siparis::Edit);
}

namespace {
// Shared by edit and view. The row is checked before the rights, so a user with nothing selected
// gets the message about the missing record.
void openFocused(QWidget *parent, bool view)
{
    Dataset *row = focusedOrder();
    if (!row) {
        documents::info(parent, u"Değiştirilecek kayıt bulunumadı !"_s);
        return;
    }
    if (!mayOpenOrder(parent))
        return;
    siparisAc(parent, row->value(u"ID"_s), view);
}
} // namespace

bool mayOpenOrder(QWidget *parent)
{
    // Administrators and ordinary users; a user of neither kind is refused.
    return ui::granted(parent, Rights::role() == Rights::Role::Administrator || Rights::role() == Rights::Role::Ordinary);
}

void siparisDuzenle(QWidget *parent) { openFocused(parent, false); }
void siparisIncele(QWidget *parent) { openFocused(parent, true); }

// Checks come in order: a focused row, administrator rights, then the user's confirmation. The
// commit follows the delete in the same guarded block, so a failed delete is not committed and the
// list is not refreshed.
void siparisSil(QWidget *parent)
{
    Dataset *row = focusedOrder();
    if (!row) {
        documents::info(parent, u"Silinecek kayıt bulunumadı !"_s);
        return;
    }
    if (!ui::granted(parent, Rights::isAdministrator()))
        return;
    if (!ui::confirmDelete(parent, u"Bu kaydı silmek istiyor musunuz ?"_s))
        return;
    Application::guarded([&] {
        fb::Statement &st = *dm()->Tbl_Tmp;
        st.setSql(u"delete from siparis where id =:PR_ID"_s);
        st.setParam(u"PR_ID"_s, row->value(u"ID"_s));
        st.execute();
        documents::commitAndRefresh(dm()->Tbl_Siparis_Liste);
    });
}

void durumDegistir(QWidget *parent, const QString &code)
{
    documents::setStatus(parent, dm()->Tbl_Siparis_Liste, u"KAPANDI"_s, code);
}

// Clones the header in the database, gives the clone a new number and today's date, then copies
// files, payment plan and lines. The copy opens in the editor as a new order; a failure at any
// step undoes the opening.
void siparisKopyala(QWidget *parent)
{
    Dataset *row = focusedOrder();
    if (!row) {
        documents::info(parent, u"Kayıt bulunumadı !"_s);
        return;
    }
    // Kept aside because the shared header is later reopened on the copy, while the child rows
    // still have to be read from the source.
    const QVariant source = row->value(u"ID"_s);
    const bool ok = Application::guarded([&] {
        Dataset *h = dm()->Tbl_Siparis;
        documents::openHeaderRow(h, u"SIPARIS"_s, source);
        documents::openSettingsAndUsers();
        if (h->isEmpty())
            throw fb::Error(kGone);
        // Read now for the history entry; after the header moves to the copy, this field holds the
        // new number.
        const QString number = h->value(u"EVRAK_NO"_s).toString();
        history::Batch batch(*dm()->Tbl_Tmp1);
        QVariant copy;
        {
            // The two triggers are off only while the header is cloned. They are restored before
            // the copy's number and date are posted, so that update runs with them on.
            TriggersOff off(*dm()->Tbl_Tmp1, {u"T_SIPARIS_BU"_s, u"T_SIPARIS_BU1"_s});
            copy = documents::cloneHeader(h);
            off.restore();
        }
        // From here the header reads the copy alone; status and delivery state stay.
        documents::openHeaderRow(h, u"SIPARIS"_s, copy);
        h->edit();
        h->setValue(u"EVRAK_NO"_s, dm()->Siparis_No());
        h->setValue(u"TARIH"_s, QDate::currentDate());
        h->post();
        openDetails();
        // The payment plan is read newest first, as the order shows it; deliveries stay behind.
        documents::copyChildren(
            h,
            {{u"SIPARIS_DOSYALAR"_s, dm()->Tbl_Siparis_Dosyalar, {}, u"ID"_s},
             {u"SIPARIS_ODEME_PLANI"_s, dm()->Tbl_Siparis_OdemePlani, {}, u"ID DESC"_s},
             {u"SIPARIS_SATIR"_s, dm()->Tbl_Siparis_Satir, {u"T_SIPARIS_SATIR_BI"_s, u"T_SIPARIS_SATIR_BU"_s},
              u"SIRA, ID"_s}},
            u"SIPARIS_ID"_s, source, copy, u"Sipariş satırları kopyalanıyor..."_s);
        // Comes last, so the history entry is written only when all parts have been copied.
        batch.finish(*dm()->Tbl_Tmp, u"SIPARIS"_s, copy, history::copiedFrom(u"Sipariş"_s, number));
    });
    if (ok)
        showEditor(parent, TFrm_Siparis::New);
    else
        undoOpening();
}

void registerOpeners()
{
    // Wrapped in a lambda because siparisEkle also takes a customer, while an opener is called
    // with the parent alone.
    WindowOpeners::set(u"Siparis Ekle"_s, [](QWidget *parent) { siparisEkle(parent); });
    WindowOpeners::set(u"Müşteriye Sipariş Ekle"_s, &musteriyeSiparisEkle);
    WindowOpeners::set(u"Sipariş Düzenle"_s, &siparisDuzenle);
    WindowOpeners::set(u"Sipariş İncele"_s, &siparisIncele);
    WindowOpeners::set(u"Sipariş Sil"_s, &siparisSil);
    WindowOpeners::set(u"Sipariş Kopyala"_s, &siparisKopyala);
    // Adds one opener per status, named by its caption. The code is captured by value, since the
    // opener is called long after the loop has ended.
    for (const auto &[code, caption] : order::statuses())
        WindowOpeners::set(u"Sipariş Durumunu Değiştir/"_s + caption,
                           [code](QWidget *parent) { durumDegistir(parent, code); });
}

} // namespace kv::siparis
