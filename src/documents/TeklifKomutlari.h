#pragma once

#include <QList>
#include <functional>

#include <QVariant>

class QWidget;

namespace kv {

class Dataset;

// Opening the quotation editor from the lists: every opener sets Tbl_Teklif's
// statement, positions it, opens the details and lookups and shows the editor.
namespace teklif {

// "Teklif Ekle"; with a customer: "Müşteriye Teklif Ekle" (dated today).
void teklifEkle(QWidget *parent, const QVariant &customerId = {});
// "Müşteriye Teklif Ekle" of the customer page: the focused customer of the list.
void musteriyeTeklifEkle(QWidget *parent);
// "Teklif Düzenle" / "Teklif İncele" on the row that list shows: the quotation page's list
// unless another list of quotations (the reminder and validity lists) hands over its own.
// True when the editor was shown.
bool teklifDuzenle(QWidget *parent, Dataset *list = nullptr);
bool teklifIncele(QWidget *parent, Dataset *list = nullptr);
// "Teklif Sil" (administrators): the quotation, or its whole revision chain.
void teklifSil(QWidget *parent);
// A status menu item (administrators): writes status into the focused quotation.
void durumDegistir(QWidget *parent, const QString &status);
// "Teklif Kopyala": a new pending quotation with the lines and side rows of the row that
// list (as above) shows. True when the editor was shown.
bool teklifKopyala(QWidget *parent, Dataset *list = nullptr);
// "Teklif Revizyon": the focused quotation becomes an old revision; the editor opens on
// the new current row, which carries on under the same number.
void teklifRevizyon(QWidget *parent);
// Copies the side rows and lines of quotation `from` to `to`, stored amounts and order
// kept (their computations switched off while they are copied).
void copyChildren(const QVariant &from, const QVariant &to);

// The rights test of "Teklif Düzenle" and "Teklif Revizyon" for a quotation in status:
// administrators always, ordinary users on pending quotations, anyone else never
// ("Yetkiniz Yok !" when refused).
bool mayChangeQuotation(QWidget *parent, const QString &status);

// What other windows hand over: the quotation's ID, REVIZYON_ID and status.
bool teklifAc(QWidget *parent, const QVariant &id, const QVariant &revizyonId, bool view);

// The header in one of its three forms: every quotation (id null), one quotation,
// or the chain of a revised one positioned on id.
void openHeader(const QVariant &id, const QVariant &revizyonId);
// Details and lookups of the open header (step 2 of every opening).
void openDetails();

// What the editor's opening asks of the server, done ahead one statement a step while
// the program waits for the user: its statements prepared, its kept lookups and the
// connection's table columns read. Nothing is read that the opening would not check
// again, so another user's change made meanwhile is still seen.
QList<std::function<void()>> warmUpSteps();

// Registers the quotation page's commands ("Teklif Ekle", "Teklif Düzenle", "Teklif İncele",
// "Teklif Sil", "Teklif Kopyala", "Teklif Revizyon", the status menu) and "Müşteriye Teklif Ekle".
void registerOpeners();

} // namespace teklif
} // namespace kv
