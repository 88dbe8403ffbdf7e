/*
 * Supplies the product-specific settings for the general Excel import window: the texts, the pairs
 * of prompt and database column, and the datasets to read groups from and write products to. The
 * class adds no behaviour of its own, so the import itself runs in ExcelImportWindow.
 */
#include "masterdata/stokexcel.h"

#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Built anew for each window, because the dataset pointers are taken from Frm_DataModule at that
// moment; the data module must therefore exist first.
ExcelImportWindow::Kind productKind()
{
    TFrm_DataModule *dm = Frm_DataModule;
    // Designated initialisers have to follow the order in which Kind declares its members. In left
    // and right each entry pairs a prompt with the STOK_KARTI column it fills, so a new importable
    // field needs one more pair here.
    return {
        .objectName = u"TFrm_Stok_Excel"_s,
        .instruction = u"Aktarım yapılacak alanların excel'deki kolon numaralarını giriniz."_s,
        .treeHeading = u"Aktarım yapılacak ürün grubunu seçiniz."_s,
        .settingsSection = u"Stok"_s,
        .left = {{u"Stok Kodu Kolon No :"_s, u"STOK_KODU"_s},
                 {u"Stok Adı Kolon No :"_s, u"STOK_ADI"_s},
                 {u"Birim Kolon No :"_s, u"BIRIM"_s},
                 {u"Birim Ağırlık Kolon No :"_s, u"BIRIM_AGIRLIK"_s},
                 {u"Kdv Oranı Kolon No :"_s, u"KDV_ORANI"_s},
                 {u"Liste Fiyatı Kolon No :"_s, u"LISTE_FIYAT"_s},
                 {u"Liste Fiyatı Döviz Kolon No :"_s, u"LISTE_FIYAT_DOVIZ"_s},
                 {u"Alış Fiyatı Kolon No :"_s, u"ALIS_FIYAT"_s},
                 {u"Alış Fiyatı Döviz Kolon No :"_s, u"ALIS_FIYAT_DOVIZ"_s},
                 {u"Satış Fiyatı Kolon No :"_s, u"SATIS_FIYAT"_s},
                 {u"Satış Fiyatı Döviz Kolon No :"_s, u"SATIS_FIYAT_DOVIZ"_s}},
        .right = {{u"Özel Alan 1 Kolon No :"_s, u"OZEL_ALAN_1"_s},
                  {u"Özel Alan 2 Kolon No :"_s, u"OZEL_ALAN_2"_s},
                  {u"Özel Alan 3 Kolon No :"_s, u"OZEL_ALAN_3"_s},
                  {u"Özel Alan 4 Kolon No :"_s, u"OZEL_ALAN_4"_s},
                  {u"Özel Alan 5 Kolon No :"_s, u"OZEL_ALAN_5"_s},
                  {u"Özel Alan 6 Kolon No :"_s, u"OZEL_ALAN_6"_s},
                  {u"Marka Kolon No :"_s, u"MARKA"_s},
                  {u"Model Kolon No :"_s, u"MODEL"_s},
                  {u"Genel Özellik Kolon No :"_s, u"OZELLIKLERI"_s},
                  {u"Teknik Özellik Kolon No :"_s, u"TEKNIK_OZELLIK"_s},
                  {u"İsk. Oranı Kolon No :"_s, u"ISK_ORANI"_s}},
        .groups = dm->Tbl_Stok_Grup_Liste,
        .card = dm->Tbl_Stok_Kart,
        .groupColumn = u"GRUP_ID"_s,
        .pageGroups = dm->Tbl_Stok_Grup_Liste,
        .pageList = dm->Tbl_Stok_Liste,
    };
}
} // namespace

// The argument is evaluated before the base class is constructed, which is why productKind is a
// free function and uses no member of this object.
TFrm_Stok_Excel::TFrm_Stok_Excel(QWidget *parent) : ExcelImportWindow(productKind(), parent) {}

} // namespace kv
