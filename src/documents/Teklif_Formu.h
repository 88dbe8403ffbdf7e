#pragma once

#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace kv {

class Dataset;
class DocumentLines;
class DocumentTextsPage;
class FilesPage;
class OptionsPage;
class PaymentPlanPage;
class PicturesPage;
class ProgressPage;

namespace ui {
class DataGrid;
class DateEdit;
class FieldBinder;
class NumberEdit;
} // namespace ui

// The quotation editor: one TEKLIF row of Tbl_Teklif with its lines, edited inside
// one run of IBTransaction; "&Kaydet" commits it, "&Vazgeç" rolls everything back,
// including the header row a new opening inserted.
class TFrm_Teklif : public QDialog
{
    Q_OBJECT
public:
    enum Mode
    {
        New,  // the header row was created or cloned for this opening
        Edit,
        View  // nothing can be changed
    };

    // The opener has opened Tbl_Teklif and positioned it; see kv::teklif.
    explicit TFrm_Teklif(Mode mode, QWidget *parent = nullptr);
    ~TFrm_Teklif() override;

    Mode mode() const { return m_mode; }
    ui::FieldBinder *binder() const { return m_binder; }
    ui::DataGrid *salesGrid() const { return m_sales; }
    ui::DataGrid *costGrid() const { return m_cost; }
    ui::DataGrid *labourGrid() const { return m_labour; }
    QTabWidget *tabs() const { return m_tabs; }
    OptionsPage *optionsPage() const { return m_options; }
    PaymentPlanPage *planPage() const { return m_plan; }
    DocumentTextsPage *textsPage() const { return m_texts; }
    ProgressPage *progressPage() const { return m_progress; }
    FilesPage *filesPage() const { return m_files; }
    PicturesPage *picturesPage() const { return m_pictures; }
    QLabel *notesMarker() const { return m_notesMarker; }
    QLabel *revisionMarker() const { return m_revisionMarker; }
    QString numberAtShowing() const { return m_numberAtShowing; }
    bool customerHasNotes() const { return m_customerHasNotes; }
    // The info box of the sales tab: "Tarih", "Miktar", "Fiyat" of the last price.
    QStringList lastPriceTexts() const;
    QWidget *field(const QString &column) const; // the header or detail editor of a column

public Q_SLOTS:
    void kaydet();             // "&Kaydet", F2
    void vazgec();             // "&Vazgeç", F3
    void yazdir();             // "Teklif &Yazdır", Ctrl+P
    void revizyonlar();        // "Teklife Ait Revizyonlar"
    void gecerliTeklifeGit();  // "Geçerli Teklife Git"
    void ayarlar();            // "Ayarlar"
    void musteriSec();         // "Seç"
    void musteriKart();        // "Kart"
    void musteriEkle();        // "Ekle" beside the customer
    void tipEkle();            // "Ekle" beside the type
    void gunlukKur();          // "Günlük Kur"
    void notuVar();            // "Notu Var !"
    void urunEkle();           // "Ürün/Hizmet Ekle"
    void urunSecici();         // the ellipsis of "Kodu" / "Ürün / Hizmet Adı"
    void bosSatirEkle();       // "Boş Teklif Satırı Ekle"
    void stokPaketEkle();      // "Stok Paket Ekle"
    void satirSil();           // "Teklif Satırı Sil"
    void satirKopyala();       // "Satır Kopyala"
    void satirAsagi();         // "Satır Aşağı"
    void satirYukari();        // "Satır Yukarı"
    void kolonGizleGoster();   // "Kolon Gizle/Göster"
    void urunKartBilgisi();    // "Ürün/Hizmet Kart Bilgisi"
    void urunFiyatAnalizi();   // "Ürün Fiyat Analizi"
    void digerDovizUrun();     // "Diğer Döviz Cinsinden Ürün/Hizmet Fiyat Bilgisi"
    void digerDovizToplam();   // "Diğer Döviz Cinsinden Teklif Toplam Fiyat Bilgisi"
    void sozlesme(bool designing); // "Sözleşme Yazdır" / "Sözleşme Tasarla"
    void reject() override;    // Escape: the two commands are the only way out

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildSalesTab();
    QWidget *buildCostTab();
    QWidget *buildLabourTab();
    QWidget *buildDetailTab();
    QWidget *buildInfoBox(bool sales);
    void buildLineGrids();
    void onFieldEdited(const QString &field);
    void onLineChanged();
    void updateNotesMarker();
    void updateProfit();
    void updateReminderDate();
    void applyRights();
    void applyViewMode();
    void applyCustomColumns();
    void applyStyles();
    void blink();
    void focusCustomer();
    void focusLineCode();
    bool prepareCommand(); // hands over pending editor input; false in view mode
    bool prepareAdd();     // prepareCommand, and a customer chosen
    bool requireLines();   // "Kayıt bulunamadı !" without lines
    void postPendingHeader();
    void refreshQuotationList();
    void close(int result);

    Mode m_mode;
    Dataset *m_ds;
    std::unique_ptr<DocumentLines> m_lines;
    ui::FieldBinder *m_binder;
    ui::FieldBinder *m_lineBinder;
    QTabWidget *m_tabs = nullptr;
    OptionsPage *m_options = nullptr;
    PaymentPlanPage *m_plan = nullptr;
    DocumentTextsPage *m_texts = nullptr;
    ProgressPage *m_progress = nullptr;
    FilesPage *m_files = nullptr;
    PicturesPage *m_pictures = nullptr;
    ui::DataGrid *m_sales = nullptr;
    ui::DataGrid *m_cost = nullptr;
    ui::DataGrid *m_labour = nullptr;
    QComboBox *m_customer = nullptr;
    QCheckBox *m_remind = nullptr;
    ui::DateEdit *m_reminderDate = nullptr;
    QLabel *m_notesMarker = nullptr;
    QLabel *m_revisionMarker = nullptr;
    QPushButton *m_gecerli = nullptr;
    QPushButton *m_revizyonlar = nullptr;
    QList<QWidget *> m_adminOnly;
    QList<QWidget *> m_changeCommands; // off in view mode
    QList<QWidget *> m_enterMoves;     // Enter goes on to the next field
    struct InfoBox;
    QList<InfoBox *> m_infoBoxes;
    QTimer *m_blink = nullptr;
    QString m_numberAtShowing;
    QVariant m_idAtShowing;
    QVariant m_customerBefore;
    QString m_lastPriceKey;  // line/product/customer of the last-price lookup shown
    QStringList m_lastPrice; // date, quantity, price
    bool m_shown = false;
    bool m_closing = false;
    bool m_customerHasNotes = false;
};

} // namespace kv
