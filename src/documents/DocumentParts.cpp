/*
 * Gathers the data module's datasets and column names into one value per kind of document, so that
 * shared pages need not know which kind they show. Frm_DataModule is read at the call and must
 * exist by then; the result holds pointers to its datasets, not copies.
 */
#include "documents/DocumentParts.h"

#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

DocumentParts DocumentParts::quotation()
{
    TFrm_DataModule *dm = Frm_DataModule;
    DocumentParts p{dm->Tbl_Teklif,
            dm->Tbl_Teklif_Satir,
            dm->Tbl_Odeme_Plani,
            dm->Tbl_Dosyalar,
            dm->Tbl_TResim,
            dm->Tbl_Teklif_Opsiyon,
            u"TEKLIF_ID"_s,
            u"TEKLİF ÖDEME PLANI"_s,
            {{u"Özel Şartlar ve Açıklamalar"_s, u"ALT_YAZI"_s},
             {u"Üst Yazı"_s, u"UST_YAZI"_s},
             {u"Ön Yazı"_s, u"ON_YAZI"_s},
             {u"Notlar"_s, u"NOTLAR"_s}}};
    p.history = dm->Tbl_Teklif_Gecmis;
    return p;
}

DocumentParts DocumentParts::order()
{
    TFrm_DataModule *dm = Frm_DataModule;
    // Filled by position. The two nullptr entries mean that an order has no pictures and no
    // options; PicturesPage uses its dataset without a null check, so it must not be built from
    // these parts.
    DocumentParts p{dm->Tbl_Siparis,
            dm->Tbl_Siparis_Satir,
            dm->Tbl_Siparis_OdemePlani,
            dm->Tbl_Siparis_Dosyalar,
            nullptr,
            nullptr,
            u"SIPARIS_ID"_s,
            u"SİPARİŞ ÖDEME PLANI"_s,
            {{u"Özel Şartlar ve Açıklamalar"_s, u"ALT_YAZI"_s}, {u"Notlar"_s, u"NOTLAR"_s}}};
    p.history = dm->Tbl_Siparis_Gecmis;
    return p;
}

} // namespace kv
