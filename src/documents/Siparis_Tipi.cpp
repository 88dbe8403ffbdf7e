/*
 * Sets up the shared TypeListWindow for order types by handing it the dataset, the window's names
 * and the button captions.
 */
#include "documents/Siparis_Tipi.h"

#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Siparis_Tipi::TFrm_Siparis_Tipi(QWidget *parent)
    : TypeListWindow(Frm_DataModule->Tbl_Siparis_Tipi,
                     {u"TFrm_Siparis_Tipi"_s, u"Sipariş Tipi"_s, u"SIPARIS_TIPI"_s, u"Kayıt &Ekle"_s, u"Kayıt &Sil"_s,
                      true},
                     parent)
{
}

} // namespace kv
