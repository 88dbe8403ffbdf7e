#pragma once

#include <QString>

namespace kv::FieldLabels {

// The caption users know a stored column by ("TEKLIF", "TEKLIFIN_KONUSU" ->
// "Teklifin Konusu"), for messages that must name a field. A column of no known
// caption is named by its words ("SEVK_NOTU" -> "Sevk Notu").
QString of(const QString &table, const QString &column);

} // namespace kv::FieldLabels
