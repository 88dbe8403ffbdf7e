/*
 * Fills the WindowOpeners table, which ties a command's name to a function taking the parent
 * widget. Plain dialogs go through modal, type lists through typeList, and the modules with
 * several commands register their own. The main form and the data module are looked up when an
 * opener runs and not at registration, so registering doesn't need them to exist.
 */
#include "app/Program.h"

#include "app/Ana_Form.h"
#include "app/Tanimlar.h"
#include "data/datamodul.h"
#include "documents/Eposta_Gonder.h"
#include "documents/SiparisKomutlari.h"
#include "documents/Siparis_Tipi.h"
#include "documents/TeklifKomutlari.h"
#include "documents/Teklif_Tipi.h"
#include "runtime/IdleWork.h"
#include "followup/RaporKomutlari.h"
#include "followup/Takip.h"
#include "masterdata/Doviz.h"
#include "masterdata/Kdv_Guncelle.h"
#include "masterdata/Kur.h"
#include "masterdata/Stok_Grup.h"
#include "masterdata/Stok_Kart.h"
#include "masterdata/cari_kart.h"
#include "masterdata/cariexcel.h"
#include "masterdata/stok_paket.h"
#include "masterdata/stokexcel.h"
#include "printing/Yazdir.h"
#include "runtime/WindowOpeners.h"
#include "ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// The window lives on the stack: exec returns when it is closed, and it is destroyed right after.
template <typename Window> void modal(QWidget *parent)
{
    Window w(parent);
    ui::ModalOpener::exec(&w);
}

// A type list from the main window: its dataset is closed again afterwards.
template <typename Window> void typeList(QWidget *parent, Dataset *types)
{
    // The close has to follow the modal call, because the window works on the dataset until it is
    // gone.
    modal<Window>(parent);
    types->close();
}
} // namespace

void registerWindowOpeners()
{
    WindowOpeners::set(u"Döviz"_s, &modal<TFrm_Doviz>);
    WindowOpeners::set(u"Kur"_s, &modal<TFrm_Kur>);
    WindowOpeners::set(u"Ayarlar"_s, &modal<TFrm_Tanimlar>);
    WindowOpeners::set(u"Stok Grupları"_s, &modal<TFrm_Stok_Grup>);
    WindowOpeners::set(u"Stok Ekle"_s, &TFrm_Stok_Kart::stokEkle);
    WindowOpeners::set(u"Stok Güncelle"_s, &TFrm_Stok_Kart::stokGuncelle);
    WindowOpeners::set(u"Stok Sil"_s, &TFrm_Stok_Kart::stokSil);
    WindowOpeners::set(u"Stok Kopyala"_s, &TFrm_Stok_Kart::stokKopyala);
    // Without a main form the grid is passed as null.
    WindowOpeners::set(u"Stok Tümünü Sil"_s, [](QWidget *parent) {
        TFrm_Stok_Kart::tumunuSil(parent, Frm_Ana_Form ? Frm_Ana_Form->grid(TFrm_Ana_Form::PageStok) : nullptr);
    });
    WindowOpeners::set(u"Stok Paket"_s, &TFrm_Stok_Paket::open);
    WindowOpeners::set(u"Stok Excel'den Aktar"_s, &modal<TFrm_Stok_Excel>);
    WindowOpeners::set(u"Müşteri Excel'den Aktar"_s, &modal<TFrm_Cari_Excel>);
    WindowOpeners::set(u"KDV Güncelle"_s, &modal<TFrm_Kdv_Guncelle>);
    WindowOpeners::set(u"Teklif Tipi Tanımları"_s, [](QWidget *parent) {
        typeList<TFrm_Teklif_Tipi>(parent, Frm_DataModule->Tbl_Teklif_Tipi);
    });
    WindowOpeners::set(u"Sipariş Tipi Tanımları"_s, [](QWidget *parent) {
        typeList<TFrm_Siparis_Tipi>(parent, Frm_DataModule->Tbl_Siparis_Tipi);
    });
    // Makes a function that finds the page's grid at each call. The page number is captured by
    // value, since the inner function is kept after this one returns.
    const auto page = [](TFrm_Ana_Form::Page p) {
        return [p] { return Frm_Ana_Form ? Frm_Ana_Form->grid(p) : nullptr; };
    };
    cari::registerOpeners(page(TFrm_Ana_Form::PageCari));
    teklif::registerOpeners();
    IdleWork::setAfterSignIn(&teklif::warmUpSteps);
    eposta::registerOpeners();
    siparis::registerOpeners();
    yazdir::registerOpeners(page(TFrm_Ana_Form::PageTeklif));
    takip::registerOpeners();
    raporlar::registerOpeners();
}

} // namespace kv
