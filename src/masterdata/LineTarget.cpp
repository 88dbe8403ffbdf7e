/*
 * Adds a picked product as a new line under the open quotation, order or call. LineTarget::of maps
 * a kind to its pair of datasets and field names, and appendProduct works from that record alone,
 * skipping the steps whose names or flags are empty. Errors are not caught here, so callers must
 * handle fb::Error.
 */
#include "masterdata/LineTarget.h"

#include "data/datamodul.h"
#include "fb/Error.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

LineTarget LineTarget::of(Kind kind)
{
    TFrm_DataModule *dm = Frm_DataModule;
    switch (kind) {
    case QuotationLines:
        return {dm->Tbl_Teklif, dm->Tbl_Teklif_Satir, u"TEKLIF_ID"_s, u"TEKLIF_KUR"_s, u"TEKLIF_PARA_BIRIMI"_s,
                u"STOK_FIYAT"_s, true};
    case QuotationOptions:
        return {dm->Tbl_Teklif, dm->Tbl_Teklif_Opsiyon, u"TEKLIF_ID"_s, {}, {}, u"BIRIM_FIYAT"_s, true, true};
    case CallProducts:
        return {dm->Tbl_Cagri, dm->Tbl_Cagri_Urun, u"CAGRI_ID"_s, {}, {}, {}, false};
    case OrderLines:
        return {dm->Tbl_Siparis, dm->Tbl_Siparis_Satir, u"SIPARIS_ID"_s, u"SIPARIS_KUR"_s, u"SIPARIS_PARA_BIRIMI"_s,
                u"STOK_FIYAT"_s, true};
    }
    return {};
}

int nextSira(const Dataset *lines)
{
    // Takes the highest number, not the row count: 1, 2 and 5 give 6. Without a SIRA column the
    // result is 1.
    int sira = 0;
    const int c = lines->fieldIndex(u"SIRA"_s);
    for (int r = 0; c >= 0 && r < lines->rowCount(); ++r)
        sira = std::max(sira, lines->valueAt(r, c).toInt());
    return sira + 1;
}

void LineTarget::appendProduct(const QVariant &product, const QVariant &quantity) const
{
    if (!header || !lines || !header->isActive() || header->currentRow() < 0)
        throw fb::Error(u"Satırların ekleneceği kayıt açık değil."_s);
    if (!lines->isActive())
        lines->open();
    if (lines->isEditing())
        lines->post();
    // Numbered after the pending line is posted and before the new one exists, so the first counts
    // and the second does not.
    const int sira = numberedHere ? nextSira(lines) : 0;
    lines->last();
    lines->append();
    lines->setValue(docField, header->value(u"ID"_s));
    if (numberedHere)
        lines->setValue(u"SIRA"_s, sira);
    // The rate and currency fields are set together or not at all; TARIH is copied only with them.
    if (!kurField.isEmpty()) {
        lines->setValue(kurField, header->value(u"UYGULANAN_KUR"_s));
        lines->setValue(currencyField, header->value(u"PARA_BIRIMI"_s));
        lines->setValue(u"TARIH"_s, header->value(u"TARIH"_s));
    }
    lines->post();
    lines->edit();
    lines->setValue(u"STOK_KART_ID"_s, product.isNull() ? QVariant(0) : product);
    lines->setValue(u"MIKTAR"_s, quantity);
    lines->post();
}

} // namespace kv
