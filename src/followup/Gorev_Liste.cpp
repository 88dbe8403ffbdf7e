/*
 * Describes the task list as data and leaves all behaviour to FollowUpList. taskListSpec() fills
 * in the table, columns, date ranges and editor, then has addAssignmentQueries() append the
 * people, customer and state fields. The constructor passes the finished spec to the base, which
 * builds the window and runs the first query from it.
 */
#include "followup/Gorev_Liste.h"

#include "data/datamodul.h"
#include "followup/Gorev.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

FollowUpList::Spec taskListSpec()
{
    using ui::GridBand;
    using Q = FollowUpList::Query;
    // Gives both ranges the same captions for their two ends in place of the defaults in Query.
    const auto range = [](const QString &key, const QString &caption) {
        return Q{.kind = Q::DateRange, .key = key, .caption = caption, .fromCaption = u"İlk Değer :"_s,
                 .toCaption = u"Son Değer :"_s};
    };
    // Designated initializers must follow the order in which Spec declares its members.
    // todayInWarnings is left empty, so the warnings window also presets the start date range to
    // today.
    FollowUpList::Spec spec = {
        .table = u"GOREV"_s,
        .noun = u"Görev"_s,
        .columns =
            {
                FollowUpList::dateColumn(u"KAYIT_TARIHI"_s, u"Kayıt Tarihi"_s, 80, GridBand::Left),
                FollowUpList::dateColumn(u"BASLAMA_TARIHI"_s, u"Başlama Tarihi"_s, 100, GridBand::Left),
                FollowUpList::dateColumn(u"BITIS_TARIHI"_s, u"Bitiş Tarihi"_s, 80, GridBand::Left),
                FollowUpList::customerColumn(),
                {.field = u"GOREVLENDIRILEN"_s, .caption = u"Görevi Alan"_s, .width = 130},
                {.field = u"KONU"_s, .caption = u"Görev Konusu"_s, .width = 180},
                {.field = u"ACIKLAMA"_s, .caption = u"Açıklama"_s, .width = 200},
                {.field = u"GOREVLENDIREN"_s, .caption = u"Görevi Veren"_s, .width = 130},
                FollowUpList::dateColumn(u"GERCEKLESME_TARIHI"_s, u"Gerçekleşme Tarihi"_s, 110),
                {.field = u"ONCELIK"_s, .caption = u"Öncelik"_s, .width = 70, .band = GridBand::Right},
                {.field = u"DURUMU"_s, .caption = u"Görev Durumu"_s, .width = 90, .band = GridBand::Right},
            },
        .searchField = u"BASLAMA_TARIHI"_s,
        .copyCommand = u"Görevi Kopyala"_s,
        .queries = {range(u"BASLAMA_TARIHI"_s, u" Görev Başlama Tarihi "_s),
                    range(u"BITIS_TARIHI"_s, u" Görev Bitiş Tarihi "_s)},
        .today = u"BASLAMA_TARIHI"_s,
        .openEditor = FollowUpList::opens<TFrm_Gorev>(),
    };
    // Called after the ranges are in place because it appends, and the panel needs ranges first.
    // It also presets the state to "Bekliyor", which has to stay among these texts.
    FollowUpList::addAssignmentQueries(spec, u"Görevi Alan :"_s, u"Görev Durum :"_s,
                                       {u"Bekliyor"_s, u"Başlandı"_s, u"Tamamlandı"_s, u"İptal"_s});
    return spec;
}

} // namespace

TFrm_Gorev_Liste::TFrm_Gorev_Liste(int mode, QWidget *parent) : FollowUpList(taskListSpec(), mode, parent) {}

} // namespace kv
