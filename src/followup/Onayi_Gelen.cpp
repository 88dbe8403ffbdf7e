#include "followup/Onayi_Gelen.h"

#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

// Quotations still open (pending, approved or sent) whose validity date has come.
TFrm_Onayi_Gelen::TFrm_Onayi_Gelen(QWidget *parent)
    : QuotationFollowUp({.name = u"TFrm_Onayi_Gelen"_s,
                         .title = u"Geçerlilik Süresi Gelen Teklifler :"_s,
                         .hint = u"Bu ekranda geçerlilik süresi gelen teklifleri inceleye bilirsiniz."_s,
                         .list = Frm_DataModule->Tbl_Onayi_Gelen,
                         .dateColumn = u"GECERLILIK_TARIHI"_s,
                         .reminders = false},
                        parent)
{
}

} // namespace kv
