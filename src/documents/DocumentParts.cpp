#include "documents/DocumentParts.h"

#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

DocumentParts DocumentParts::quotation()
{
    TFrm_DataModule *dm = Frm_DataModule;
    return {dm->Tbl_Teklif,   dm->Tbl_Teklif_Satir, dm->Tbl_Odeme_Plani,  dm->Tbl_Dosyalar,
            dm->Tbl_TResim,   dm->Tbl_Teklif_Opsiyon, u"TEKLIF_ID"_s, u"TEKLİF ÖDEME PLANI"_s};
}

} // namespace kv
