#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace kv {
struct NumberStyle;
}

namespace kv::ui {

// Column formats the lists share (GridColumn::format). Money and quantities follow
// the display styles as they stand when a cell is drawn, so a change of decimals in
// the settings shows at once.
using CellFormat = std::function<QString(const QVariant &)>;

CellFormat numberPattern(const QString &pattern); // a kv::formatNumber pattern, e.g. ",0 Gün"
CellFormat moneyFormat();
CellFormat quantityFormat();
// A unit price in kv::UnitPricePattern; with a style, followed by that style's currency
// code as it stands when the cell is drawn (the document editors' open document).
CellFormat unitPriceFormat(const NumberStyle *currencyOf = nullptr);

} // namespace kv::ui
