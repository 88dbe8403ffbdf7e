/*
 * Describes the customer import to the general ExcelImportWindow, which does the work. The class
 * adds no behaviour of its own: its constructor passes on one Kind value that holds the texts, the
 * column fields and the datasets.
 */
#include "masterdata/cariexcel.h"

#include "data/datamodul.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Each pair joins a field's label to the REHBER column it fills. "Adres Devamı Kolon No :" occurs
// twice, for ADRES_2 on the left and FATURA_ADRES_DEVAMI on the right, so the column name tells
// the fields apart, not the label. Designated initializers must keep the order in which Kind
// declares its members.
ExcelImportWindow::Kind customerKind()
{
    TFrm_DataModule *dm = Frm_DataModule;
    return {
        .objectName = u"TFrm_Cari_Excel"_s,
        .instruction = u"Aktarım yapılacak alanların Excel'deki kolon numaralarını giriniz :"_s,
        .treeHeading = u"Aktarım yapılacak cari grubu seçiniz."_s,
        .settingsSection = u"Cari"_s,
        .left = {{u"Ünvanı Kolon No :"_s, u"UNVANI"_s},
                 {u"İlgili Kişi Kolon No :"_s, u"YETKILI"_s},
                 {u"Adres Kolon No :"_s, u"ADRES_1"_s},
                 {u"Adres Devamı Kolon No :"_s, u"ADRES_2"_s},
                 {u"İl Kolon No :"_s, u"IL"_s},
                 {u"İlçe Kolon No :"_s, u"ILCE"_s},
                 {u"Ülke Kolon No :"_s, u"ULKE"_s},
                 {u"Telefon No 1 Kolon No :"_s, u"TEL_NO_1"_s},
                 {u"Telefon No 2 Kolon No :"_s, u"TEL_NO_2"_s},
                 {u"Faks No Kolon No :"_s, u"FAKS_NO"_s},
                 {u"Gsm No Kolon No :"_s, u"GSM_NO"_s}},
        .right = {{u"E-Mail Kolon No :"_s, u"EMAIL"_s},
                  {u"Web Kolon No :"_s, u"WEB"_s},
                  {u"İskonto Oranı % Kolon No :"_s, u"ISKONTO_ORANI"_s},
                  {u"Vade(Gün) Kolon No :"_s, u"VADE"_s},
                  {u"Fatura Ünvanı Kolon No :"_s, u"FATURA_UNVANI"_s},
                  {u"Fatura Adresi Kolon No :"_s, u"FATURA_ADRESI"_s},
                  {u"Adres Devamı Kolon No :"_s, u"FATURA_ADRES_DEVAMI"_s},
                  {u"Vergi Dairesi Kolon No :"_s, u"VERGI_DAIRESI"_s},
                  {u"Vergi No Kolon No :"_s, u"VERGI_NO"_s},
                  {u"Notlar Kolon No :"_s, u"NOTLAR"_s}},
        .groups = dm->Tbl_Cari_Grup,
        .card = dm->Tbl_Cari_Kart,
        .groupColumn = u"CARI_GRUP_ID"_s,
        .pageGroups = dm->Tbl_Cari_Grup_Liste,
        .pageList = dm->Tbl_Cari_Liste,
    };
}
} // namespace

// The dataset pointers are taken from Frm_DataModule while the base is being constructed, so the
// data module must exist before this window does.
TFrm_Cari_Excel::TFrm_Cari_Excel(QWidget *parent) : ExcelImportWindow(customerKind(), parent) {}

} // namespace kv
