/*
 * Sets up the shared type list window for Tbl_Teklif_Tipi; the final false leaves out its Delete
 * key shortcut.
 */
#include "documents/Teklif_Tipi.h"

#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Teklif_Tipi::TFrm_Teklif_Tipi(QWidget *parent)
    : TypeListWindow(Frm_DataModule->Tbl_Teklif_Tipi,
                     {u"TFrm_Teklif_Tipi"_s, u"Teklif Tipi"_s, u"TEKLIF_TIPI"_s, u"Kayıt Ekle"_s, u"Kayıt Sil"_s, false},
                     parent)
{
}

} // namespace kv
