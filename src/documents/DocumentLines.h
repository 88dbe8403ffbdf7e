#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;

namespace kv {

class Dataset;

// The line commands that the quotation and the order editors share: every one writes
// the inputs of a line (or of the header) and posts; the company database computes
// the amounts and totals, and the posts re-read them.
class DocumentLines
{
public:
    struct Names
    {
        QString docField;       // TEKLIF_ID
        QString rateField;      // TEKLIF_KUR; empty: the lines carry no rate, currency, date or defaults
        QString currencyField;  // TEKLIF_PARA_BIRIMI
        QString updateTrigger;  // T_TEKLIF_SATIR_BU
        QStringList zeroTotals; // header totals the database only sums from existing lines
        QString deleteQuestion = QStringLiteral("Teklif satırını silmek istiyor musunuz?");
        bool numberedHere = false; // SIRA is given by the program, not by the database
        bool settingsDefaults = true; // a new line takes the settings' VAT rate and currency
        // A line that rows of another table refer to (the statement finds one by :p1 = the
        // line's ID) is not deleted.
        QString usedBySql;
    };
    static Names quotation();
    static Names order();
    static Names quotationOptions();

    DocumentLines(Dataset *header, Dataset *lines, Names names);

    Dataset *header() const { return m_header; }
    Dataset *lines() const { return m_lines; }
    bool hasLines() const;

    // "Öncelikle bir müşteri seçiniz. " when the header has no customer.
    bool requireCustomer(QWidget *parent) const;
    // Appends a line that carries the header's rate, currency and date, posted.
    void addEmptyLine();
    // The SIRA after the last line's, for lines the program numbers.
    int nextSira() const;
    // Asks first; the last line gone, the header totals go to zero.
    void deleteLine(QWidget *parent);
    // A copy of the focused line at the end of the list, computed once the copy is in.
    void copyLine(QWidget *parent);
    // Exchanges SIRA with the neighbour below (down) or above.
    void moveLine(bool down);

    // Header reactions: post the header, then write the header's value into every line.
    void customerChanged();
    // The document's rate or currency: every line converts (docs/hesaplamalar.md). Without
    // a rate for lines in other currencies nothing is converted and the header goes back.
    void rateChanged(QWidget *parent);
    void dateChanged();
    void currencyChanged(QWidget *parent);
    // The ISLEM sequence after the document discount, rounding or cost extras changed.
    enum class HeaderInput
    {
        Discount,
        Rounding,
        CostExtras
    };
    void headerInputChanged(HeaderInput input);


private:
    bool rateKnownForLines(QWidget *parent);
    void convertLines();
    void postHeader();
    void forEachLine(const std::function<void()> &change);
    void repostCurrentLine();

    Dataset *m_header;
    Dataset *m_lines;
    Names m_names;
};

} // namespace kv
