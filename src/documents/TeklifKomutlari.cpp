#include "documents/TeklifKomutlari.h"

#include "app/Application.h"
#include "app/Rights.h"
#include "app/WindowOpeners.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "documents/Teklif.h"
#include "fb/Error.h"
#include "ui/Dialogs.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace kv::teklif {

namespace {

TFrm_DataModule *dm() { return Frm_DataModule; }

void info(QWidget *parent, const QString &text)
{
    ui::Dialogs::instance().message(parent, u"Bilgi"_s, text, ui::Icon::Information);
}

void showEditor(QWidget *parent, TFrm_Teklif::Mode mode)
{
    TFrm_Teklif editor(mode, parent);
    ui::ModalOpener::exec(&editor);
}

// The focused quotation of the list, or an empty list.
Dataset *focusedQuotation()
{
    Dataset *list = dm()->Tbl_Teklif_Liste;
    return list->isActive() && list->currentRow() >= 0 ? list : nullptr;
}

} // namespace

void openHeader(const QVariant &id, const QVariant &revizyonId)
{
    Dataset *h = dm()->Tbl_Teklif;
    h->close();
    QString sql = TFrm_DataModule::headerSelect(u"TEKLIF"_s);
    if (id.isNull()) {
        // A new row is inserted next: there is no need to read every quotation first.
        h->setSelectSql(sql + u" where  T.ID = :ID"_s);
        h->setParam(u"ID"_s, -1);
    } else if (revizyonId.isNull()) {
        h->setSelectSql(sql + u" where  T.ID = :ID"_s);
        h->setParam(u"ID"_s, id);
    } else {
        h->setSelectSql(sql + u" where  T.revizyon_id = :ID ORDER BY T.ID"_s);
        h->setParam(u"ID"_s, revizyonId);
    }
    h->open();
    if (!id.isNull() && !revizyonId.isNull())
        h->locate(u"ID"_s, id);
}

void openDetails()
{
    for (Dataset *d : {dm()->Tbl_Teklif_Satir, dm()->Tbl_Teklif_Opsiyon, dm()->Tbl_Odeme_Plani, dm()->Tbl_Dosyalar,
                       dm()->Tbl_TResim, dm()->Tbl_Teklif_Tipi, dm()->Tbl_Lkp_Cari, dm()->Tbl_Doviz_Lkp,
                       dm()->Tbl_Tanimlar, dm()->Tbl_Stok_Grup_Liste, dm()->Tbl_Stok_Liste})
        if (!d->isActive())
            d->open();
    if (Frm_DataModule_Firma && Frm_DataModule_Firma->isConnected() && !Frm_DataModule_Firma->Tbl_Kullanici->isActive())
        Frm_DataModule_Firma->Tbl_Kullanici->open();
}

void teklifEkle(QWidget *parent, const QVariant &customerId)
{
    const bool ok = Application::guarded([&] {
        Dataset *t = dm()->Tbl_Tanimlar;
        if (!t->isActive())
            t->open();
        openHeader({}, {});
        Dataset *h = dm()->Tbl_Teklif;
        h->append();
        // The statement reads this one row from now on (the re-reads after posts included).
        h->setParam(u"ID"_s, h->value(u"ID"_s));
        h->setValue(u"ISLEM_TIPI"_s, 1);
        h->post();
        h->edit();
        h->setValue(u"EVRAK_NO"_s, dm()->Teklif_No());
        const QString rep = Rights::fullName();
        h->setValue(u"SATIS_TEMSILCISI"_s, rep.isEmpty() ? QVariant() : QVariant(rep));
        if (!t->isEmpty())
            for (const QString &f : {u"PARA_BIRIMI"_s, u"GECERLILIK_SURESI"_s, u"ODEME"_s, u"TESLIM_SURESI"_s,
                                     u"TESLIM_YERI"_s, u"TESLIM_SEKLI"_s, u"OPSIYON"_s, u"BANKA_BILGILERI"_s,
                                     u"UST_YAZI"_s, u"ALT_YAZI"_s, u"ON_YAZI"_s})
                h->setValue(f, t->value(f));
        if (!customerId.isNull()) {
            h->setValue(u"TARIH"_s, QDate::currentDate());
            h->setValue(u"CARI_KART_ID"_s, customerId);
        }
        h->post();
        openDetails();
    });
    if (ok)
        showEditor(parent, TFrm_Teklif::New);
    else
        Application::guarded([&] { dm()->IBTransaction.rollbackRetaining(); });
}

void musteriyeTeklifEkle(QWidget *parent)
{
    Dataset *list = dm()->Tbl_Cari_Liste;
    if (!list->isActive() || list->currentRow() < 0)
        return;
    teklifEkle(parent, list->value(u"ID"_s));
}

void teklifAc(QWidget *parent, const QVariant &id, const QVariant &revizyonId, bool view)
{
    const bool ok = Application::guarded([&] {
        openHeader(id, revizyonId);
        if (dm()->Tbl_Teklif->isEmpty())
            throw fb::Error(u"Teklif bulunamadı; başka bir kullanıcı silmiş olabilir."_s);
        openDetails();
    });
    if (ok)
        showEditor(parent, view ? TFrm_Teklif::View : TFrm_Teklif::Edit);
}

void teklifDuzenle(QWidget *parent)
{
    Dataset *row = focusedQuotation();
    if (!row) {
        info(parent, u"Değiştirilecek kayıt bulunumadı !"_s);
        return;
    }
    const bool allowed = Rights::isAdministrator() ||
                         (Rights::role() == Rights::Role::Ordinary &&
                          row->value(u"TEKLIF_SON_DURUM"_s).toString() == u"BEKLEMEDE"_s);
    if (!allowed) {
        ui::Dialogs::instance().message(parent, u"Uyarı"_s, u"Yetkiniz Yok !"_s, ui::Icon::Warning);
        return;
    }
    teklifAc(parent, row->value(u"ID"_s), row->value(u"REVIZYON_ID"_s), false);
}

void teklifIncele(QWidget *parent)
{
    Dataset *row = focusedQuotation();
    if (!row) {
        info(parent, u"Kayıt bulunumadı !"_s);
        return;
    }
    teklifAc(parent, row->value(u"ID"_s), row->value(u"REVIZYON_ID"_s), true);
}

void registerOpeners()
{
    WindowOpeners::set(u"Teklif Ekle"_s, [](QWidget *parent) { teklifEkle(parent); });
    WindowOpeners::set(u"Müşteriye Teklif Ekle"_s, &musteriyeTeklifEkle);
    WindowOpeners::set(u"Teklif Düzenle"_s, &teklifDuzenle);
    WindowOpeners::set(u"Teklif İncele"_s, &teklifIncele);
}

} // namespace kv::teklif
