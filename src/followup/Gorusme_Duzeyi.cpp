/*
 * Configures the shared TypeListWindow for the Tbl_Gorusme_Duzeyi dataset with its captions and
 * ACIKLAMA column, adding no behaviour of its own.
 */
#include "followup/Gorusme_Duzeyi.h"

#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Gorusme_Duzeyi::TFrm_Gorusme_Duzeyi(QWidget *parent)
    : TypeListWindow(Frm_DataModule->Tbl_Gorusme_Duzeyi,
                     {u"TFrm_Gorusme_Duzeyi"_s, u"Görüşme Düzeyi"_s, u"ACIKLAMA"_s, u"Kayıt Ekle"_s, u"Kayıt Sil"_s, false}, parent)
{
}

} // namespace kv
