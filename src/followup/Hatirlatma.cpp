#include "followup/Hatirlatma.h"

#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Hatirlatma::TFrm_Hatirlatma(QWidget *parent)
    : QuotationFollowUp({.name = u"TFrm_Hatirlatma"_s,
                         .title = u"Teklif Hatırlatma :"_s,
                         .hint = u"Bu ekranda hatırlatma zamanı gelen teklifleri inceleye bilirsiniz."_s,
                         .list = Frm_DataModule->Tbl_Hatirlatma,
                         .dateColumn = u"HATIRLATMA"_s,
                         .reminders = true},
                        parent)
{
}

} // namespace kv
