#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kv {

class Dataset;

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
// Opens the quotation's header and what its print binds, nothing the editor needs
// besides (velvora --yazdir-pdf); prepareQuotation(.., .., false) follows.
void openQuotationForPrinting(const QVariant &id, const QVariant &revizyonId);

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

// "Listeyi Yazdır" of the quotation page: the list's shown rows as Fr_TU.
void listeyiYazdir(QWidget *parent, bool design);

// Registers "Listeyi Yazdır/Yazdır" and "Listeyi Yazdır/Çıktı Tasarla".
void registerOpeners();

} // namespace yazdir
} // namespace kv
