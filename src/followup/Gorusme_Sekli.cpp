/*
 * Configures the shared TypeListWindow for the Tbl_Gorusme_Sekli dataset in the same way,
 * differing in dataset, name and title.
 */
#include "followup/Gorusme_Sekli.h"

#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Gorusme_Sekli::TFrm_Gorusme_Sekli(QWidget *parent)
    : TypeListWindow(Frm_DataModule->Tbl_Gorusme_Sekli,
                     {u"TFrm_Gorusme_Sekli"_s, u"Görüşme Şekli"_s, u"ACIKLAMA"_s, u"Kayıt Ekle"_s, u"Kayıt Sil"_s, false}, parent)
{
}

} // namespace kv
