#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kv {

class Dataset;
namespace ui {
class DataGrid;
}

namespace report {
class Engine;
}

// Printing with report layouts: the program's one engine, the named datasets it binds,
// and the document preparations the print commands share.
namespace yazdir {

// Document kinds of the templates (SABLON.ISLEM_YERI).
enum Belge
{
    Teklif = 1,
    Siparis = 2
};

// The engine of the running program, with its bindings; it answers Yazi_Doviz.
report::Engine &engine();

// The texts of SORGU_GRUP 0..4, in the drop-down's order.
QStringList sorguGrupTexts();
// The prepared lines statement of a quotation (TEKLIF_SATIR) or an order (SIPARIS_SATIR)
// in the order of sorguGrup.
QString preparedLinesSql(int sorguGrup, Belge belge = Teklif);

// The folder of the shipped layouts: "Rapor" beside the program.
QString layoutFolder();

// A new quotation whose number another saved quotation took meanwhile gets the next
// number (seen on a transaction of its own: only what others committed counts).
// True when it renumbered.
bool numberCheck(Belge belge);
bool numberCheckQuotation();
// Stores the pending line (unless viewing), re-reads the quotation and its side rows,
// prepares the lines in sorguGrup's order and binds every dataset of a quotation print.
// With reread off the datasets were just opened and are not read again.
void prepareDocument(Belge belge, int sorguGrup, bool viewing, bool reread = true);
void prepareQuotation(int sorguGrup, bool viewing, bool reread = true);

// Loads the layout (a missing file gives an empty report) and shows the preview.
void preview(QWidget *parent, const QString &layoutPath);
// The same report written to a PDF file, no window shown (velvora --yazdir-pdf). False
// with the reason in error, a missing layout file included.
bool pdf(const QString &layoutPath, const QString &pdfPath, QString *error);
// The layout designer on the loaded layout.
void design(QWidget *parent, const QString &layoutPath);

// "Sözleşme Yazdır" / "Sözleşme Tasarla" of the document editor: the header and lines
// re-read, the lines in line order, and Rapor/Sozlesme.fr3 previewed or designed.
void sozlesme(QWidget *parent, bool designing, Belge belge = Teklif);

// "Listeyi Yazdır" of the quotation page: the rows list shows as Fr_TU (all rows
// without a grid).
void listeyiYazdir(QWidget *parent, bool design, ui::DataGrid *list);

// Registers "Listeyi Yazdır/Yazdır" and "Listeyi Yazdır/Çıktı Tasarla"; quotationList
// gives the quotation page's grid.
void registerOpeners(std::function<ui::DataGrid *()> quotationList);

} // namespace yazdir
} // namespace kv
