/*
 * Describes the call list to FollowUpList, which builds and runs the window from that description.
 * callListSpec names the columns, the query fields and the editor to open, and meetingChoices
 * reads two of the choice lists from the database while the description is being made. For
 * printing, the data module's product rows are tied to the list by bindPrintDetails and closed
 * again by releasePrintDetails.
 */
#include "followup/Cagri_Liste.h"

#include "data/datamodul.h"
#include "fb/Statement.h"
#include "followup/Cagri.h"
#include "printing/Yazdir.h"
#include "report/Engine.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The query panel's two choice lists in one statement, committed rows as the definitions
// windows leave them: over a slow link each statement is a round trip.
std::pair<QStringList, QStringList> meetingChoices()
{
    std::pair<QStringList, QStringList> out;
    fb::Statement &st = *Frm_DataModule->Tbl_Tmp1;
    // The literal in the first column tells the two tables apart once they are merged. ORDER BY
    // goes by position: first that tag, then the ID, so each list keeps the order in which its
    // definitions window shows the names.
    st.setSql(u"SELECT 1, ACIKLAMA, ID FROM GORUSME_SEKLI UNION ALL "
              "SELECT 2, ACIKLAMA, ID FROM GORUSME_DUZEYI ORDER BY 1, 3"_s);
    st.open();
    // The tag picks the list to append to: rows (1, A, 4), (1, B, 7), (2, C, 2) give {A, B} and
    // {C}.
    while (st.fetch())
        (st.value(0).toInt() == 1 ? out.first : out.second) << st.value(1).toString();
    // The statement belongs to the data module and outlives this function, so its cursor is not
    // left open for the next use.
    st.close();
    return out;
}

FollowUpList::Spec callListSpec()
{
    using Q = FollowUpList::Query;
    using ui::GridBand;
    // Read once for each description: names added afterwards are not in the lists already handed
    // over.
    const auto [ways, levels] = meetingChoices();
    // Keys and fields are column names of CAGRI. The call direction has fixed items, the same
    // texts the editor offers, while the meeting kinds and levels take theirs from the tables.
    return {
        .table = u"CAGRI"_s,
        .noun = u"Görüşme"_s,
        .columns =
            {
                {.field = u"CAGRI_TURU"_s, .caption = u"Çağru Türü"_s, .width = 90, .band = GridBand::Left},
                {.field = u"GORUSME_TURU"_s, .caption = u"Görüşme Türü"_s, .width = 90, .band = GridBand::Left},
                FollowUpList::dateColumn(u"TARIH"_s, u"Tarih"_s, 80, GridBand::Left),
                {.field = u"SAAT"_s, .caption = u"Saat"_s, .width = 50, .band = GridBand::Left,
                 .format = &FollowUpList::timeText},
                FollowUpList::customerColumn(),
                {.field = u"ILGILI_KISI"_s, .caption = u"Görüşülen Kişi"_s, .width = 130},
                {.field = u"GORUSME_SEKLI"_s, .caption = u"Görüşme Şekli"_s, .width = 100},
                {.field = u"GORUSME_DUZEYI"_s, .caption = u"Görüşme Düzeyi"_s, .width = 100},
                {.field = u"ILGILI_PERSONEL"_s, .caption = u"İlgili Personel"_s, .width = 130},
                {.field = u"KONU"_s, .caption = u"Görüşme Konu"_s, .width = 180},
                {.field = u"ACIKLAMA"_s, .caption = u"Açıklama"_s, .width = 200},
                FollowUpList::dateColumn(u"UYARI_TARIHI"_s, u"Uyarı Tarihi"_s, 80),
                {.field = u"TELEFON"_s, .caption = u"Telefon"_s, .width = 110, .band = GridBand::Right},
                {.field = u"ACIL"_s, .caption = u"Acil"_s, .width = 40, .band = GridBand::Right,
                 .format = &FollowUpList::flagText, .alignment = Qt::AlignCenter},
            },
        .searchField = u"TARIH"_s,
        .queries =
            {
                {.kind = Q::DateRange, .key = u"TARIH"_s, .caption = u" Görüşme Tarihi "_s},
                {.kind = Q::User, .key = u"ILGILI_PERSONEL"_s, .caption = u"İlgili Personel :"_s},
                {.kind = Q::Choice, .key = u"CAGRI_TURU"_s, .caption = u"Çağrı Türü :"_s,
                 .items = {u"Gelen Çağrı"_s, u"Giden Çağrı"_s}},
                {.kind = Q::Date, .key = u"UYARI_TARIHI"_s, .caption = u"Uyarı Tarihi :"_s},
                FollowUpList::customerQuery(),
                {.kind = Q::Choice, .key = u"GORUSME_SEKLI"_s, .caption = u"Görüşme Şekli :"_s,
                 .items = ways},
                {.kind = Q::Choice, .key = u"GORUSME_DUZEYI"_s, .caption = u"Görüşme Düzeyi :"_s,
                 .items = levels},
            },
        .today = u"TARIH"_s,
        .todayInWarnings = u"UYARI_TARIHI"_s,
        .openEditor = FollowUpList::opens<TFrm_Cagri>(),
    };
}

} // namespace

// The description is an argument of the base constructor, so its query runs before any part of the
// window exists, and the data module must be ready by then.
TFrm_Cagri_Liste::TFrm_Cagri_Liste(int mode, QWidget *parent) : FollowUpList(callListSpec(), mode, parent) {}

void TFrm_Cagri_Liste::bindPrintDetails()
{
    // The products follow the list's current call while the report runs.
    Dataset *products = Frm_DataModule->Tbl_Cagri_Urun;
    // The call editor shows its products from this same dataset. It is closed before its master
    // changes and opened afterwards, so the first rows read already belong to the list's current
    // call.
    products->close();
    products->setMaster(list(), u"ID"_s, u"ID"_s);
    products->open();
    // Bound last, with the rows already open, under the name by which the report engine knows
    // them.
    yazdir::engine().bind(u"Fr_TA"_s, products);
}

// Once closed, the products are no longer read along as the list moves to another call.
void TFrm_Cagri_Liste::releasePrintDetails() { Frm_DataModule->Tbl_Cagri_Urun->close(); }

} // namespace kv
