/*
 * Sets the validity list's dataset stem, date column and texts; reading, filtering and commands
 * are all in QuotationFollowUp.
 */
#include "followup/Onayi_Gelen.h"

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Onayi_Gelen::TFrm_Onayi_Gelen(QWidget *parent)
    : QuotationFollowUp(u"Onayi_Gelen"_s, u"GECERLILIK_TARIHI"_s, u"Geçerlilik Süresi Gelen Teklifler :"_s,
                        u"geçerlilik süresi"_s, parent)
{
}

} // namespace kv
