#pragma once

#include <QString>
#include <QVariant>

namespace kv {

class Dataset;

// Where the product selector and the package window put what they pick: the lines
// of a quotation, its options, an order's lines or a call's products, under the
// open header.
struct LineTarget
{
    // In the order of the product selector's targets and the package window's picker modes.
    enum Kind
    {
        QuotationLines,
        QuotationOptions,
        CallProducts,
        OrderLines
    };

    Dataset *header = nullptr;
    Dataset *lines = nullptr;
    QString docField;      // the line's key to its header
    QString kurField;      // the header's applied rate on the line, when lines carry it
    QString currencyField; // the header's currency on the line, when lines carry it
    QString priceField;    // where a picked price goes; empty: nowhere
    bool lineCurrency = false;
    bool numberedHere = false; // SIRA is given by the program, not by the database

    static LineTarget of(Kind kind);

    // Appends a line for product (0 or null: none) with the given quantity, as a line
    // is added by hand: the header's keys are posted first, then the product, so that
    // the database takes the product's code, name, unit, price and VAT and computes
    // the line and the header's totals. The new line stays current.
    void appendProduct(const QVariant &product, const QVariant &quantity) const;
};

// The SIRA after the highest one the lines hold (1 for none).
int nextSira(const Dataset *lines);

} // namespace kv
