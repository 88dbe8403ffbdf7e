#pragma once

#include <QString>
#include <QVariant>

namespace fb {
class Attachment;
class Transaction;
class Statement;
} // namespace fb

namespace kv::history {

// The name the history records for this connection's changes (USER_SESSION
// KV_KULLANICI); empty: the connection's database user.
void setUser(fb::Statement &scratch, const QString &name);

// Removes the history rows older than the company's kept period, in tr, which the
// caller commits (or not, when none went). Returns how many went.
int cleanUp(fb::Transaction &tr);

// A copy, transfer or revision: while it lives, this connection's changes are not
// recorded one by one; finish() writes the one row that says what was done, in the
// transaction of the statement given (the document's, so that it goes with a cancel).
class Batch
{
public:
    explicit Batch(fb::Statement &scratch);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
    void finish(fb::Statement &document, const QString &header, const QVariant &documentId,
                const QString &text);

private:
    void end();
    fb::Statement &m_scratch;
    bool m_ended = false;
};

// "000041" -> "000041'den", "T-2030" -> "T-2030'dan": the ablative of a document
// number as it is read aloud; a number that does not end in digits takes "belgesinden".
QString fromNumber(const QString &number);
// "Teklif 000041'den kopyalandı"
QString copiedFrom(const QString &word, const QString &number);
// "Teklif 000041'den 12 satır aktarıldı", "Teklif 000041'den 2 satır, 000042'den 3 satır aktarıldı":
// document numbers with the lines taken from each, in the order given.
QString linesFrom(const QString &word, const QList<QPair<QString, int>> &sources);
// "Teklif 000041 revize edildi; önceki hali revizyonlarında saklı"
QString revised(const QString &word, const QString &number);

// The history list of one document: the columns TARIH, KULLANICI, NEREDE (header,
// "3. satır: K-100 Kablo", ...), NE (the field's caption, or a sentence for an added
// or deleted row, a status change or a summary), ONCEKI, SONRAKI; newest first; the
// document's ID is the parameter :ID.
QString listSelect(const QString &header);

} // namespace kv::history
