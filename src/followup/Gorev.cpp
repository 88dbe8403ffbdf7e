#include "followup/Gorev.h"

#include "data/Clock.h"
#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

FollowUpEditor::Spec taskSpec()
{
    TFrm_DataModule *dm = Frm_DataModule;
    return {.name = u"TFrm_Gorev"_s,
            .noun = u"Görev"_s,
            .table = u"GOREV"_s,
            .record = dm->Tbl_Gorev,
            .details = {},
            .list = dm->Tbl_Gorev_Liste,
            .firstField = u"KAYIT_TARIHI"_s,
            .defaults = [](Dataset *ds) {
                const QDate today = Clock::today();
                for (const QString &column : {u"KAYIT_TARIHI"_s, u"BASLAMA_TARIHI"_s, u"BITIS_TARIHI"_s})
                    ds->setValue(column, today);
                ds->setValue(u"DURUMU"_s, u"Bekliyor"_s);
                ds->setValue(u"GOREVLENDIREN"_s, FollowUpEditor::signedInUser());
            }};
}

} // namespace

TFrm_Gorev::TFrm_Gorev(QWidget *parent) : FollowUpEditor(taskSpec(), parent)
{
    addDate(u"KAYIT_TARIHI"_s, u"Kayıt Tarihi :"_s);
    addDate(u"BASLAMA_TARIHI"_s, u"Görev Başlama Tarihi :"_s);
    addDate(u"BITIS_TARIHI"_s, u"Görev Bitiş Tarihi :"_s);
    addCustomer(u"Müşteri Adı/Ünvanı :"_s, false);
    addChoice(u"ONCELIK"_s, u" Görev Öncelik "_s, {QString(), u"Düşük"_s, u"Normal"_s, u"Yüksek"_s});
    addUser(u"GOREVLENDIRILEN"_s, u"Görevi Alan :"_s);
    addUser(u"GOREVLENDIREN"_s, u"Görevi Veren :"_s);
    addText(u"KONU"_s, u"Görev Konusu :"_s);
    addMemo(u"ACIKLAMA"_s, u"Görev Açıklama :"_s);
    addChoice(u"DURUMU"_s, u"Görev Durumu :"_s, {u"Bekliyor"_s, u"Başlandı"_s, u"Tamamlandı"_s, u"İptal"_s});
    addDate(u"GERCEKLESME_TARIHI"_s, u"Gerçekleşme Tarihi :"_s);
    resize(620, 520);
}

} // namespace kv
