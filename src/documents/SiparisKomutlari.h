#pragma once

#include <QVariant>

class QWidget;

namespace kv {

// Opening the order editor from the order page: every opener sets Tbl_Siparis's
// statement, positions it, opens the details and lookups and shows the editor.
namespace siparis {

// "Siparis Ekle"; with a customer: "Müşteriye Sipariş Ekle" (dated today).
void siparisEkle(QWidget *parent, const QVariant &customerId = {});
void musteriyeSiparisEkle(QWidget *parent);
// "Sipariş Düzenle" / "Sipariş İncele" on the focused order of the list.
void siparisDuzenle(QWidget *parent);
void siparisIncele(QWidget *parent);
// Opens the editor on one order (other windows' "Sipariş Düzenle" / "Sipariş İncele").
void siparisAc(QWidget *parent, const QVariant &id, bool view);
// The rights test of the order page's "Sipariş Düzenle" ("Yetkiniz Yok !" when refused).
bool mayOpenOrder(QWidget *parent);
// "Sipariş Sil" (administrators); the database removes the order's rows with it.
void siparisSil(QWidget *parent);
// A status menu item (administrators): KAPANDI of the focused order.
void durumDegistir(QWidget *parent, const QString &code);
// "Sipariş Kopyala": a new order with the focused one's lines (delivered quantities
// kept), payment plan and files; deliveries are not copied.
void siparisKopyala(QWidget *parent);

void openDetails();
void registerOpeners();

} // namespace siparis
} // namespace kv
