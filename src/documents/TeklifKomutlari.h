#pragma once

#include <QVariant>

class QWidget;

namespace kv {

// Opening the quotation editor from the lists: every opener sets Tbl_Teklif's
// statement, positions it, opens the details and lookups and shows the editor.
namespace teklif {

// "Teklif Ekle"; with a customer: "Müşteriye Teklif Ekle" (dated today).
void teklifEkle(QWidget *parent, const QVariant &customerId = {});
// "Müşteriye Teklif Ekle" of the customer page: the focused customer of the list.
void musteriyeTeklifEkle(QWidget *parent);
// "Teklif Düzenle" / "Teklif İncele" on the focused row of the quotation list.
void teklifDuzenle(QWidget *parent);
void teklifIncele(QWidget *parent);
// What other windows hand over: the quotation's ID, REVIZYON_ID and status.
void teklifAc(QWidget *parent, const QVariant &id, const QVariant &revizyonId, bool view);

// The header in one of its three forms: every quotation (id null), one quotation,
// or the chain of a revised one positioned on id.
void openHeader(const QVariant &id, const QVariant &revizyonId);
// Details and lookups of the open header (step 2 of every opening).
void openDetails();

// Registers "Teklif Ekle", "Teklif Düzenle", "Teklif İncele" and "Müşteriye Teklif Ekle".
void registerOpeners();

} // namespace teklif
} // namespace kv
