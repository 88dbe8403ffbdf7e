// The quotation and order editors side by side: what differs between the two.
#include "documents/DocumentEditor.h"

#include "data/datamodul.h"
#include "documents/Siparis_Tipi.h"
#include "documents/Teklif_Tipi.h"
#include "masterdata/cari_kart.h"
#include "masterdata/cari_sec.h"
#include "masterdata/stok_paket.h"
#include "masterdata/stok_sec.h"
#include "printing/Yazdir.h"
#include "ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The window lives on the stack for the length of the modal call, so nothing needs deleting. Each
// instantiation is a plain function with the same signature, which lets pick choose between two
// window classes below.
template <typename Window> void openTypes(QWidget *parent)
{
    Window types(parent);
    ui::ModalOpener::exec(&types);
}

DocumentKind describe(bool order)
{
    TFrm_DataModule *d = Frm_DataModule;
    // The quotation's value, then the order's.
    const auto pick = [order](auto quotation, auto forOrder) { return order ? forOrder : quotation; };
    DocumentKind k;
    k.objectName = pick(u"TFrm_Teklif"_s, u"TFrm_Siparis"_s);
    k.word = pick(u"Teklif"_s, u"Sipariş"_s);
    k.caption = k.word + u" Formu"_s;
    k.subjectCaption = k.word + u"in Konusu :"_s;
    k.subjectField = pick(u"TEKLIFIN_KONUSU"_s, u"SIPARIS_KONUSU"_s);
    k.typeField = pick(u"TEKLIF_TIPI"_s, u"SIPARIS_TIPI"_s);
    k.types = pick(d->Tbl_Teklif_Tipi, d->Tbl_Siparis_Tipi);
    k.openTypes = pick(&openTypes<TFrm_Teklif_Tipi>, &openTypes<TFrm_Siparis_Tipi>);
    k.parts = order ? DocumentParts::order() : DocumentParts::quotation();
    k.lineNames = order ? DocumentLines::order() : DocumentLines::quotation();
    k.numberTable = pick(u"Teklif"_s, u"Siparis"_s);
    k.numberTaken = k.word + u" No Daha Önce Kullanıldı !"_s;
    k.advanceNumber = [d, order](const QString &n) { return order ? d->advanceSiparisNo(n) : d->advanceTeklifNo(n); };
    k.emptyLineCaption = pick(u"Boş Teklif Satırı Ekle"_s, u"Boş Satırı Ekle"_s);
    k.deleteLineCaption = k.word + u" Satırı Sil"_s;
    k.printCaption = k.word + u" &Yazdır"_s;
    k.selectorTarget = pick(TFrm_Stok_Sec::TeklifSatir, TFrm_Stok_Sec::SiparisSatir);
    k.packageMode = pick(TFrm_Stok_Paket::QuotationLines, TFrm_Stok_Paket::OrderLines);
    k.customerTarget = pick(TFrm_Cari_Sec::Quotation, TFrm_Cari_Sec::Order);
    k.customerCardMode = pick(TFrm_Cari_Kart::NewForQuotation, TFrm_Cari_Kart::NewForOrder);
    k.printKind = pick(yazdir::Teklif, yazdir::Siparis);
    k.layoutFile = pick(u"TeklifFormu"_s, u"SiparisFormu"_s);
    k.list = pick(d->Tbl_Teklif_Liste, d->Tbl_Siparis_Liste);
    const DocumentParts &p = k.parts;
    // Quotations have options and pictures; orders deliveries.
    const QList<Dataset *> own = order ? QList<Dataset *>{d->Tbl_Siparis_Teslimat}
                                       : QList<Dataset *>{d->Tbl_TResim, d->Tbl_Teklif_Opsiyon};
    k.saved = QList<Dataset *>{p.header, p.lines, p.files, p.plan} + own;
    k.viewLocked = {p.header, p.lines, p.plan, p.files, k.types, d->Tbl_Tanimlar};
    if (!order)
        k.viewLocked << d->Tbl_Teklif_Opsiyon;
    k.closedOnExit = QList<Dataset *>{d->Tbl_Doviz_Lkp, d->Tbl_Lkp_Cari, k.types, p.header, p.lines, p.files, p.plan,
                                      d->Tbl_Tanimlar, p.history} +
                     own;
    if (!order)
        k.closedOnExit << d->Tbl_Teklif_Urun_Fiyat;
    k.currencyStyle = [d, order] { order ? d->Para_Doviz_OndalikSP() : d->Para_Doviz_Ondalik(); };
    return k;
}

} // namespace

DocumentKind DocumentKind::quotation() { return describe(false); }
DocumentKind DocumentKind::order() { return describe(true); }

} // namespace kv
