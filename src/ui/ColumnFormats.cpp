/*
 * Builds the small functions that turn a cell's value into the text shown. Money and quantity look
 * up the data module's styles at each call and fall back to formatNumber() with an empty pattern
 * while there is no data module.
 */
#include "ui/ColumnFormats.h"

#include "data/DisplayStyles.h"
#include "data/datamodul.h"

namespace kv::ui {

CellFormat numberPattern(const QString &pattern)
{
    return [pattern](const QVariant &v) { return formatNumber(v.toDouble(), pattern); };
}

CellFormat moneyFormat()
{
    return [](const QVariant &v) {
        return Frm_DataModule ? Frm_DataModule->styles.money.display(v.toDouble()) : formatNumber(v.toDouble(), {});
    };
}

CellFormat quantityFormat()
{
    return [](const QVariant &v) {
        return Frm_DataModule ? Frm_DataModule->styles.quantity.display(v.toDouble())
                              : formatNumber(v.toDouble(), {});
    };
}

// The style is kept as a bare pointer and read at each call, so it must outlive the column using
// the format.
CellFormat unitPriceFormat(const NumberStyle *currencyOf)
{
    return [currencyOf](const QVariant &v) {
        return formatNumber(v.toDouble(),
                            currencyOf ? DisplayStyles::unitPricePattern(currencyOf->currency) : UnitPricePattern);
    };
}

} // namespace kv::ui
