#pragma once

namespace kv::takip {

// Registers the follow-up lists with the main window and the warnings window: each list
// from the toolbar ("Takip İşlemleri/<item>", list mode 1), for the customer page's
// customer ("Müşteri Takip İşlemleri/<item>", mode 2) and as a page (by its caption,
// mode 3); the reminder and validity lists as pages.
void registerOpeners();

} // namespace kv::takip
