/*
 * Describes the appointment list as data for FollowUpList: table, columns, queries and the editor
 * that opens a row. The constructor builds this description and passes it on with the mode, so the
 * list's behaviour stays in the base class.
 */
#include "followup/Randevu_Liste.h"

#include "data/datamodul.h"
#include "followup/Randevu.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Returned by value and built anew for each window, so changes made to one list's description
// cannot reach another.
FollowUpList::Spec appointmentListSpec()
{
    using ui::GridBand;
    FollowUpList::Spec spec = {
        .table = u"RANDEVU"_s,
        .noun = u"Randevu"_s,
        .columns =
            {
                FollowUpList::dateColumn(u"KAYIT_TARIHI"_s, u"Kayıt Tarihi"_s, 80, GridBand::Left),
                FollowUpList::dateColumn(u"TARIH"_s, u"Randevu Tarihi"_s, 100, GridBand::Left),
                {.field = u"SAAT"_s, .caption = u"Saat"_s, .width = 50, .band = GridBand::Left,
                 .format = &FollowUpList::timeText},
                FollowUpList::customerColumn(),
                {.field = u"GOREVLENDIRILEN"_s, .caption = u"Randevuya Gidecek"_s, .width = 130},
                {.field = u"KONU"_s, .caption = u"Randevu Konu"_s, .width = 180},
                {.field = u"YER"_s, .caption = u"Randevu Yeri"_s, .width = 140},
                {.field = u"ACIKLAMA"_s, .caption = u"Açıklama"_s, .width = 200},
                {.field = u"GOREVLENDIREN"_s, .caption = u"Görevlendiren"_s, .width = 130},
                {.field = u"DURUMU"_s, .caption = u"Randevu Durumu"_s, .width = 100, .band = GridBand::Right},
            },
        .searchField = u"TARIH"_s,
        .copyCommand = u"Randevu Kopyala"_s,
        .queries = {{.kind = FollowUpList::Query::DateRange, .key = u"TARIH"_s, .caption = u" Randevu Tarihi "_s}},
        .today = u"TARIH"_s,
        .openEditor = FollowUpList::opens<TFrm_Randevu>(),
    };
    // Added after the initializer because the helper works on an existing spec. The three status
    // texts are the same as the DURUMU choices in TFrm_Randevu; change them in both places, or the
    // query offers states the editor does not write.
    FollowUpList::addAssignmentQueries(spec, u"Randevuya Gidecek :"_s, u"Randevu Son Durum :"_s,
                                       {u"Bekliyor"_s, u"Tamamlandı"_s, u"İptal"_s});
    return spec;
}

} // namespace

TFrm_Randevu_Liste::TFrm_Randevu_Liste(int mode, QWidget *parent) : FollowUpList(appointmentListSpec(), mode, parent)
{
}

} // namespace kv
