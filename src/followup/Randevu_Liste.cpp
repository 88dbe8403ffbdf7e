#include "followup/Randevu_Liste.h"

#include "data/datamodul.h"
#include "followup/Randevu.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

FollowUpList::Spec appointmentListSpec()
{
    using Q = FollowUpList::Query;
    using ui::GridBand;
    return {
        .name = u"TFrm_Randevu_Liste"_s,
        .caption = u"Randevu Listesi"_s,
        .title = u"RANDEVU LİSTESİ"_s,
        .table = u"RANDEVU"_s,
        .list = Frm_DataModule->Tbl_Randevu_Liste,
        .columns =
            {
                {.field = u"KAYIT_TARIHI"_s, .caption = u"Kayıt Tarihi"_s, .width = 80, .band = GridBand::Left,
                 .format = &FollowUpList::dateText},
                {.field = u"TARIH"_s, .caption = u"Randevu Tarihi"_s, .width = 100, .band = GridBand::Left,
                 .format = &FollowUpList::dateText},
                {.field = u"SAAT"_s, .caption = u"Saat"_s, .width = 50, .band = GridBand::Left,
                 .format = &FollowUpList::timeText},
                {.field = u"UNVANI"_s, .caption = u"Müşteri Adı/Ünvanı"_s, .width = 220},
                {.field = u"GOREVLENDIRILEN"_s, .caption = u"Randevuya Gidecek"_s, .width = 130},
                {.field = u"KONU"_s, .caption = u"Randevu Konu"_s, .width = 180},
                {.field = u"YER"_s, .caption = u"Randevu Yeri"_s, .width = 140},
                {.field = u"ACIKLAMA"_s, .caption = u"Açıklama"_s, .width = 200},
                {.field = u"GOREVLENDIREN"_s, .caption = u"Görevlendiren"_s, .width = 130},
                {.field = u"DURUMU"_s, .caption = u"Randevu Durumu"_s, .width = 100, .band = GridBand::Right},
            },
        .searchField = u"TARIH"_s,
        .noun = u"Randevu"_s,
        .copyCommand = u"Randevu Kopyala"_s,
        .printLayout = u"Randevu.fr3"_s,
        .queries =
            {
                {.kind = Q::DateRange, .key = u"TARIH"_s, .caption = u" Randevu Tarihi "_s},
                {.kind = Q::User, .key = u"GOREVLENDIRILEN"_s, .caption = u"Randevuya Gidecek :"_s},
                {.kind = Q::User, .key = u"GOREVLENDIREN"_s, .caption = u"Görevlendiren :"_s},
                {.kind = Q::Customer, .key = u"UNVANI"_s, .caption = u"Müşteri Ad/Ünvanı :"_s},
                {.kind = Q::Choice, .key = u"DURUMU"_s, .caption = u"Randevu Son Durum :"_s,
                 .items = {u"Bekliyor"_s, u"Tamamlandı"_s, u"İptal"_s}},
            },
        .today = u"TARIH"_s,
        .userInWarnings = u"GOREVLENDIRILEN"_s,
        .fixed = {{u"DURUMU"_s, u"Bekliyor"_s}},
        .openEditor = [](QWidget *parent, const FollowUpEditor::Start &start) { TFrm_Randevu::open(parent, start); },
    };
}

} // namespace

TFrm_Randevu_Liste::TFrm_Randevu_Liste(int mode, QWidget *parent) : FollowUpList(appointmentListSpec(), mode, parent)
{
}

} // namespace kv
