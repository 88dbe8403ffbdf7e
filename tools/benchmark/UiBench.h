#pragma once

#include <QString>
#include <vector>

namespace kv {
class TFrm_DataModule;
}

namespace bench {

struct UiFigures
{
    qint64 rows = 0;
    double rawFetchMs = 0;     // raw OO API fetch of the main window's list statement
    double firstPaintMs = 0;   // window created, shown and painted with its first screenful of quotations
    double fullWindowMs = 0;   // ... and every current quotation read in the background and painted
    double longestPauseMs = 0; // the longest the window went without handling events meanwhile
    double emptyWindowMs = 0;  // the same with an empty quotation list: the window's fixed cost
    std::vector<double> keyMs; // one filter key typed into the list, applied and painted
    QString typed;
};

struct SelectorFigures
{
    QString name;
    qint64 rows = 0;
    double rawFetchMs = 0;   // raw OO API fetch of the selector's "show all" statement
    double allMs = 0;        // selector created, shown, every row listed and painted
    double groupedMs = 0;    // the same with one group's rows: the window's fixed cost
};

struct EditorFigures
{
    int lines = 0;
    double rawFetchMs = 0;    // raw OO API fetch of every statement an opening runs
    double openMs = 0;        // editor opened, shown and painted on the quotation with `lines` lines
    double emptyOpenMs = 0;   // the same on a quotation without lines
};

// A committed quotation (order) of `lines` lines of the generated products (through the computations).
qint64 makeQuotation(kv::TFrm_DataModule &dm, int lines);
qint64 makeOrder(kv::TFrm_DataModule &dm, int lines);
// The quotation or order editor opened on a document of `lines` lines.
EditorFigures measureDocumentEditor(const QString &dbPath, const QString &programFolder, int lines, int rounds,
                                    bool order);
// `lines` quotation lines taken over into an empty order, one after the other (ms).
double measureTransfer(const QString &dbPath, const QString &programFolder, int lines);

// The quotation editor opened for editing on a quotation of `lines` lines (added to
// the database and committed once, through the computations).
EditorFigures measureQuotationEditor(const QString &dbPath, const QString &programFolder, int lines, int rounds);

// The customer and product selectors opened on every row.
std::vector<SelectorFigures> measureSelectors(const QString &dbPath, const QString &programFolder, int rounds);

// Opens the main window on the database the way a signed-in user sees it, and
// types into the customer column of its quotation list's filter row.
UiFigures measureMainWindow(const QString &dbPath, const QString &programFolder, int rounds);

} // namespace bench
