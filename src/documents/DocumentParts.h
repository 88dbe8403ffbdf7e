#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace kv {

class Dataset;

// What the pages a quotation and an order share need to know of their document:
// the header and the side tables' datasets (all in the editor's transaction), the
// side tables' key to the header, and the few captions that differ.
struct DocumentParts
{
    Dataset *header = nullptr;
    Dataset *lines = nullptr;
    Dataset *plan = nullptr;     // payment plan
    Dataset *files = nullptr;    // linked files (paths only)
    Dataset *pictures = nullptr; // technical pictures; none for orders
    Dataset *options = nullptr;  // optional products; none for orders
    QString docField;            // TEKLIF_ID, SIPARIS_ID
    QString planTitle;           // "TEKLİF ÖDEME PLANI"
    QList<QPair<QString, QString>> texts; // the texts tab: caption, header column
    Dataset *history = nullptr;  // the document's change history, read-only

    static DocumentParts quotation();
    static DocumentParts order();
};

} // namespace kv
