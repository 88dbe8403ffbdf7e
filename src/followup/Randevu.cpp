#include "followup/Randevu.h"

#include "data/Clock.h"
#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

FollowUpEditor::Spec appointmentSpec()
{
    TFrm_DataModule *dm = Frm_DataModule;
    return {.name = u"TFrm_Randevu"_s,
            .noun = u"Randevu"_s,
            .table = u"RANDEVU"_s,
            .record = dm->Tbl_Randevu,
            .details = {},
            .list = dm->Tbl_Randevu_Liste,
            .firstField = u"KAYIT_TARIHI"_s,
            .defaults = [](Dataset *ds) {
                const QDate today = Clock::today();
                ds->setValue(u"KAYIT_TARIHI"_s, today);
                ds->setValue(u"TARIH"_s, today);
                ds->setValue(u"SAAT"_s, Clock::now());
                ds->setValue(u"DURUMU"_s, u"Bekliyor"_s);
                ds->setValue(u"GOREVLENDIREN"_s, FollowUpEditor::signedInUser());
            }};
}

} // namespace

TFrm_Randevu::TFrm_Randevu(QWidget *parent) : FollowUpEditor(appointmentSpec(), parent)
{
    addDate(u"KAYIT_TARIHI"_s, u"Kayıt Tarihi :"_s);
    addDate(u"TARIH"_s, u"Randevu Tarihi :"_s);
    addTime(u"SAAT"_s, u"Saat :"_s);
    addCustomer(u"Müşteri Adı/Ünvanı :"_s, false);
    addUser(u"GOREVLENDIRILEN"_s, u"Randevuya Gidecek :"_s);
    addUser(u"GOREVLENDIREN"_s, u"Görevlendiren :"_s);
    addText(u"KONU"_s, u"Randevu Konusu :"_s);
    addText(u"YER"_s, u"Randevu Yeri :"_s);
    addChoice(u"DURUMU"_s, u"Randevu Durumu :"_s, {u"Bekliyor"_s, u"Tamamlandı"_s, u"İptal"_s});
    addMemo(u"ACIKLAMA"_s, u"Randevu Açıklama :"_s);
    resize(620, 480);
}

} // namespace kv
