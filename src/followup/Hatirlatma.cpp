/*
 * Sets the reminder list's dataset stem, date column and texts; QuotationFollowUp does the rest.
 */
#include "followup/Hatirlatma.h"

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Hatirlatma::TFrm_Hatirlatma(QWidget *parent)
    : QuotationFollowUp(u"Hatirlatma"_s, u"HATIRLATMA"_s, u"Teklif Hatırlatma :"_s, u"hatırlatma zamanı"_s, parent)
{
}

} // namespace kv
