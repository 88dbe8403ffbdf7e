#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace kv {

class Dataset;

// The next counter value of the same length: digits and capital letters count up
// with carry to the left (9 -> 0, Z -> A); any other character is passed over
// unchanged and the carry goes on to its left. When the carry runs past the first
// character everything has wrapped and the result is returned as it stands.
QString incrementCounter(const QString &counter);

// Issues quotation or order numbers from a counter column of the settings row.
// Issuing only proposes a number; the counter moves on when a document is saved
// with exactly that number (advance).
class DocumentNumbering
{
public:
    using Clock = std::function<QDate()>;

    // counterColumn e.g. TEKLIF_NO, prefixColumn e.g. TEKLIFNO_TARIHAY. An empty
    // clock means the computer's date.
    DocumentNumbering(Dataset *settings, const QString &counterColumn, const QString &prefixColumn,
                      Clock clock = {});

    // The proposed number: "MMYY/" + next counter, or the next counter alone when
    // the prefix flag is exactly "False". Uses the settings row as it stands in
    // memory; a NULL counter is initialised to "000000" (posted, not committed).
    QString issue();

    // The counter value the last issue proposed.
    const QString &pending() const { return m_pending; }

    // After saving a document numbered savedNumber: when a fresh issue gives the
    // same number, writes the pending value to the counter, commits the settings
    // transaction (retaining) and re-reads the settings. Returns whether it did.
    bool advance(const QString &savedNumber);

    void setClock(Clock clock);

private:
    Dataset *m_settings;
    QString m_counterColumn;
    QString m_prefixColumn;
    Clock m_clock;
    QString m_pending;
};

} // namespace kv
