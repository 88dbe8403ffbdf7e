#pragma once

#include "documents/DocumentLines.h"
#include "documents/DocumentParts.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace kv {

class Dataset;
class DocumentTextsPage;
class FilesPage;
class HistoryPage;
class PaymentPlanPage;
class ProgressPage;

namespace ui {
class DataGrid;
class DateEdit;
class FieldBinder;
class NumberEdit;
struct GridColumn;
} // namespace ui

// What tells a quotation editor from an order editor: tables, datasets, captions,
// the windows its commands open and the lists it refreshes.
struct DocumentKind
{
    QString objectName;       // TFrm_Teklif
    QString caption;          // "Teklif Formu"
    QString word;             // "Teklif": "Teklif Tarihi :", "Teklif No :", "Teklif Tipi :"
    QString subjectCaption;   // "Teklifin Konusu :"
    QString subjectField;     // TEKLIFIN_KONUSU
    QString typeField;        // TEKLIF_TIPI (column and type table)
    Dataset *types = nullptr; // Tbl_Teklif_Tipi
    std::function<void(QWidget *)> openTypes;
    DocumentParts parts;
    DocumentLines::Names lineNames;
    QString numberTable;   // "Teklif": the table the number check reads
    QString numberTaken;   // "Teklif No Daha Önce Kullanıldı !"
    std::function<bool(const QString &)> advanceNumber;
    QString emptyLineCaption;  // "Boş Teklif Satırı Ekle"
    QString deleteLineCaption; // "Teklif Satırı Sil"
    QString printCaption;      // "Teklif &Yazdır"
    int selectorTarget = 0;    // TFrm_Stok_Sec target
    int packageMode = 0;       // TFrm_Stok_Paket mode
    int customerTarget = 0;    // TFrm_Cari_Sec target
    int customerCardMode = 0;  // TFrm_Cari_Kart mode
    int printKind = 1;         // yazdir::Belge
    QString layoutFile;        // the lines grid's layout in Ayarlar
    Dataset *list = nullptr;   // the main window's list, re-read on closing
    QList<Dataset *> saved;    // posted by "&Kaydet"
    QList<Dataset *> viewLocked;
    QList<Dataset *> closedOnExit;
    std::function<void()> currencyStyle; // the document-currency display style from the open document

    static DocumentKind quotation();
    static DocumentKind order();
};

// A detail tab's grid being filled row by row.
struct DetailGrid
{
    QWidget *page;
    QGridLayout *grid;
    int row = 1;
    void add(const QString &caption, QWidget *w, int col = 0, int span = 1);
};

// The document editor: one header row with its lines and side rows, edited inside one
// run of IBTransaction; "&Kaydet" commits it, "&Vazgeç" rolls everything back,
// including the header row a new opening inserted. The quotation and order editors
// are this window with their own tabs and fields.
class DocumentEditor : public QDialog
{
    Q_OBJECT
public:
    enum Mode
    {
        New,  // the header row was created or cloned for this opening
        Edit,
        View  // nothing can be changed
    };

    ~DocumentEditor() override;

    Mode mode() const { return m_mode; }
    const DocumentKind &kind() const { return m_kind; }
    ui::FieldBinder *binder() const { return m_binder; }
    ui::DataGrid *salesGrid() const { return m_sales; }
    QTabWidget *tabs() const { return m_tabs; }
    PaymentPlanPage *planPage() const { return m_plan; }
    DocumentTextsPage *textsPage() const { return m_texts; }
    ProgressPage *progressPage() const { return m_progress; }
    FilesPage *filesPage() const { return m_files; }
    HistoryPage *historyPage() const { return m_history; }
    QLabel *notesMarker() const { return m_notesMarker; }
    QString numberAtShowing() const { return m_numberAtShowing; }
    bool customerHasNotes() const { return m_customerHasNotes; }
    QWidget *field(const QString &column) const; // the header or detail editor of a column
    Dataset *header() const { return m_ds; }
    // A message about this document went out: the progress-log line (and the new
    // status) go into this opening's pending edits. Should they be given up with
    // "&Vazgeç", they are written again on their own, so the record of a message
    // that was sent is never lost.
    void recordSent(const QString &logLine);
    void recordSentStatus(const QString &status);

public Q_SLOTS:
    void kaydet();           // "&Kaydet", F2
    void vazgec();           // "&Vazgeç", F3
    void yazdir();           // "... &Yazdır", Ctrl+P
    void epostaIleGonder();  // "E-posta ile Gönder"
    void ayarlar();          // "Ayarlar"
    void musteriSec();       // "Seç"
    void musteriKart();      // "Kart"
    void musteriEkle();      // "Ekle" beside the customer
    void tipEkle();          // "Ekle" beside the type
    void gunlukKur();        // "Günlük Kur"
    void notuVar();          // "Notu Var !"
    void urunEkle();         // "Ürün/Hizmet Ekle"
    void urunSecici();       // the ellipsis of "Kodu" / "Ürün / Hizmet Adı"
    void bosSatirEkle();     // "Boş ... Satırı Ekle"
    void stokPaketEkle();    // "Stok Paket Ekle"
    void satirSil();         // "... Satırı Sil"
    void satirKopyala();     // "Satır Kopyala"
    void satirAsagi();       // "Satır Aşağı"
    void satirYukari();      // "Satır Yukarı"
    void kolonGizleGoster(); // "Kolon Gizle/Göster"
    void sozlesme(bool designing); // "Sözleşme Yazdır" / "Sözleşme Tasarla"
    void reject() override;  // Escape: the two commands are the only way out

protected:
    DocumentEditor(DocumentKind kind, Mode mode, QWidget *parent);

    // Building blocks, put together by each editor in its own order.
    // The header grid: date, number, type, customer, contact, subject, currency, rate;
    // columns 2..5 of row 2 are left for the editor's own fields.
    QWidget *buildHeader(QGridLayout **grid);
    ui::DataGrid *lineGrid(const QString &name);
    // "Kodu", "Ürün / Hizmet Adı", "Miktar", "Birim".
    QList<ui::GridColumn> productColumns();
    // The sales columns up to "Notlar"; "Kar Oranı%" only with profit.
    QList<ui::GridColumn> salesColumns(bool profit);
    ui::GridColumn column(const QString &field, const QString &caption, int width, bool editable,
                          std::function<QString(const QVariant &)> format = {}) const;
    // The line command row of the lines tab; extra commands go after the shared eight.
    QHBoxLayout *buildLineCommands(QWidget *page);
    QPushButton *lineCommand(QWidget *page, QHBoxLayout *row, const QString &caption, void (DocumentEditor::*slot)());
    // "Toplam :" ... "Yuvarla :"; columns from 6 on are free.
    QGridLayout *buildTotals(QWidget *page);
    QLineEdit *textField(QWidget *page, const QString &field);
    ui::DateEdit *dateField(QWidget *page, const QString &field);
    ui::NumberEdit *moneyField(QWidget *page, const QString &field);
    QWidget *contractGroup(QWidget *page);
    QWidget *expensesGroup(QWidget *page, const QString &title);
    QWidget *scrolled(QWidget *page);
    // The detail tab's first rows: payment and project, delivery time and date (columns
    // 4 and 5 of row 1 are free).
    DetailGrid startDetailTab();
    // The detail tab's last rows from row on: foreign expenses and bank details; the page scrolled.
    QWidget *finishDetailTab(const DetailGrid &d);
    // The shared pages, in the editor's tab widget by the caller.
    void buildPages();
    // "&Kaydet", "&Vazgeç", the print command; extras, then "Ayarlar".
    QHBoxLayout *buildBottomBar(const QList<QWidget *> &extras = {});
    // Shortcuts, signal connections and the Enter walk: after every field exists.
    void finishBuilding();

    // What each editor adds to the shared steps.
    virtual void showing() {}
    virtual void viewing() {}
    virtual void closing() {}
    // Before "&Vazgeç" rolls back: false keeps the editor open (the user chose to stay).
    virtual bool mayDiscard() { return true; }
    virtual void headerEdited(const QString &) {} // a field the shared reactions leave alone
    virtual void headerRefreshed() {}             // after any header edit was posted
    virtual void lineChanged() {}
    virtual void blinking() {}
    virtual void tabShown(QWidget *) {}
    virtual void customColumnsChanged() {}
    virtual void restoreLayouts();
    virtual void storeLayouts();

    void showEvent(QShowEvent *event) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void onFieldEdited(const QString &field);
    void updateNotesMarker();
    void applyStyles();
    void applyCustomColumns(ui::DataGrid *grid);
    void focusCustomer();
    void focusLineCode();
    bool prepareCommand(); // hands over pending editor input; false in view mode
    bool prepareAdd();     // prepareCommand, and a customer chosen
    bool requireLines();   // "Kayıt bulunamadı !" without lines
    void postPendingHeader();
    void close(int result);

    DocumentKind m_kind;
    Mode m_mode;
    Dataset *m_ds;
    std::unique_ptr<DocumentLines> m_lines;
    ui::FieldBinder *m_binder;
    QTabWidget *m_tabs = nullptr;
    PaymentPlanPage *m_plan = nullptr;
    DocumentTextsPage *m_texts = nullptr;
    ProgressPage *m_progress = nullptr;
    FilesPage *m_files = nullptr;
    HistoryPage *m_history = nullptr;
    ui::DataGrid *m_sales = nullptr;
    QComboBox *m_customer = nullptr;
    QLabel *m_notesMarker = nullptr;
    QList<QWidget *> m_changeCommands; // off in view mode
    QList<QWidget *> m_enterMoves;     // Enter goes on to the next field
    QTimer *m_blink = nullptr;
    QString m_numberAtShowing;
    QVariant m_customerBefore;
    bool m_shown = false;
    bool m_closing = false;
    bool m_listReRead = false; // by "&Kaydet", before its commit
    bool m_customerHasNotes = false;
    QStringList m_sentLines;
    QString m_sentStatus;
};

} // namespace kv
