#include "followup/Gorev_Liste.h"

#include "data/datamodul.h"
#include "followup/Gorev.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

FollowUpList::Spec taskListSpec()
{
    using Q = FollowUpList::Query;
    using ui::GridBand;
    const QString first = u"İlk Değer :"_s;
    const QString last = u"Son Değer :"_s;
    return {
        .name = u"TFrm_Gorev_Liste"_s,
        .caption = u"Görev Listesi"_s,
        .title = u"GÖREV LİSTESİ"_s,
        .table = u"GOREV"_s,
        .list = Frm_DataModule->Tbl_Gorev_Liste,
        .columns =
            {
                {.field = u"KAYIT_TARIHI"_s, .caption = u"Kayıt Tarihi"_s, .width = 80, .band = GridBand::Left,
                 .format = &FollowUpList::dateText},
                {.field = u"BASLAMA_TARIHI"_s, .caption = u"Başlama Tarihi"_s, .width = 100, .band = GridBand::Left,
                 .format = &FollowUpList::dateText},
                {.field = u"BITIS_TARIHI"_s, .caption = u"Bitiş Tarihi"_s, .width = 80, .band = GridBand::Left,
                 .format = &FollowUpList::dateText},
                {.field = u"UNVANI"_s, .caption = u"Müşteri Adı/Ünvanı"_s, .width = 220},
                {.field = u"GOREVLENDIRILEN"_s, .caption = u"Görevi Alan"_s, .width = 130},
                {.field = u"KONU"_s, .caption = u"Görev Konusu"_s, .width = 180},
                {.field = u"ACIKLAMA"_s, .caption = u"Açıklama"_s, .width = 200},
                {.field = u"GOREVLENDIREN"_s, .caption = u"Görevi Veren"_s, .width = 130},
                {.field = u"GERCEKLESME_TARIHI"_s, .caption = u"Gerçekleşme Tarihi"_s, .width = 110,
                 .format = &FollowUpList::dateText},
                {.field = u"ONCELIK"_s, .caption = u"Öncelik"_s, .width = 70, .band = GridBand::Right},
                {.field = u"DURUMU"_s, .caption = u"Görev Durumu"_s, .width = 90, .band = GridBand::Right},
            },
        .searchField = u"BASLAMA_TARIHI"_s,
        .noun = u"Görev"_s,
        .copyCommand = u"Görevi Kopyala"_s,
        .printLayout = u"Gorev.fr3"_s,
        .queries =
            {
                {.kind = Q::DateRange, .key = u"BASLAMA_TARIHI"_s, .caption = u" Görev Başlama Tarihi "_s,
                 .fromCaption = first, .toCaption = last},
                {.kind = Q::DateRange, .key = u"BITIS_TARIHI"_s, .caption = u" Görev Bitiş Tarihi "_s,
                 .fromCaption = first, .toCaption = last},
                {.kind = Q::User, .key = u"GOREVLENDIRILEN"_s, .caption = u"Görevi Alan :"_s},
                {.kind = Q::User, .key = u"GOREVLENDIREN"_s, .caption = u"Görevlendiren :"_s},
                {.kind = Q::Customer, .key = u"UNVANI"_s, .caption = u"Müşteri Ad/Ünvanı :"_s},
                {.kind = Q::Choice, .key = u"DURUMU"_s, .caption = u"Görev Durum :"_s,
                 .items = {u"Bekliyor"_s, u"Başlandı"_s, u"Tamamlandı"_s, u"İptal"_s}},
            },
        .today = u"BASLAMA_TARIHI"_s,
        .userInWarnings = u"GOREVLENDIRILEN"_s,
        .fixed = {{u"DURUMU"_s, u"Bekliyor"_s}},
        .openEditor = [](QWidget *parent, const FollowUpEditor::Start &start) { TFrm_Gorev::open(parent, start); },
    };
}

} // namespace

TFrm_Gorev_Liste::TFrm_Gorev_Liste(int mode, QWidget *parent) : FollowUpList(taskListSpec(), mode, parent) {}

} // namespace kv
