#include "followup/Gorusme_Duzeyi.h"

#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Gorusme_Duzeyi::TFrm_Gorusme_Duzeyi(QWidget *parent)
    : DefinitionList(u"TFrm_Gorusme_Duzeyi"_s, u"Görüşme Düzeyi"_s, Frm_DataModule->Tbl_Gorusme_Duzeyi, parent)
{
}

} // namespace kv
