#pragma once

namespace kv::raporlar {

// Registers the report lists, the analysis and the price analysis with the commands
// that open them: the main window's "Raporlar" and "Analiz", the "Takip İşlemleri"
// report items of the customer and product pages, the editor's "Ürün Fiyat Analizi".
void registerOpeners();

} // namespace kv::raporlar
