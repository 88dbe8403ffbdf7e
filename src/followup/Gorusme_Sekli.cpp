#include "followup/Gorusme_Sekli.h"

#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Gorusme_Sekli::TFrm_Gorusme_Sekli(QWidget *parent)
    : DefinitionList(u"TFrm_Gorusme_Sekli"_s, u"Görüşme Şekli"_s, Frm_DataModule->Tbl_Gorusme_Sekli, parent)
{
}

} // namespace kv
