#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace kv {

class Dataset;
namespace ui {
class DataGrid;
class FieldBinder;
} // namespace ui

// The customer card: one REHBER row of Tbl_Cari_Kart, edited inside the uncommitted
// Tr_Kart until "Kaydet" commits or "Vazgeç" rolls everything back.
class TFrm_Cari_Kart : public QDialog
{
    Q_OBJECT
public:
    // What the card does after saving; set by the opener, reset to 0 on closing.
    enum Mode
    {
        Existing = 0, // an existing customer, or a new one without follow-up
        NewForList = 1,
        NewForQuotation = 2,
        NewForOrder = 3
    };
    static int mode;

    explicit TFrm_Cari_Kart(QWidget *parent = nullptr);
    ~TFrm_Cari_Kart() override;

    ui::FieldBinder *binder() const { return m_binder; }
    QLineEdit *editor(const QString &field) const; // a text editor by column
    QComboBox *groupBox() const { return m_grup; }
    QComboBox *representativeBox() const { return m_temsilci; }

public Q_SLOTS:
    void reject() override; // Escape discards as "Vazgeç" does
    void yeniKayit();       // "Yeni Kayıt"
    void kaydet();          // "Kaydet"
    void vazgec();          // "Vazgeç"

protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override; // Delete clears the representative

private:
    void fillRepresentative();

    Dataset *m_ds;
    ui::FieldBinder *m_binder;
    QComboBox *m_grup = nullptr;
    QComboBox *m_temsilci = nullptr;
    QPlainTextEdit *m_notlar = nullptr;
    QList<QPair<QString, QLineEdit *>> m_texts;
    bool m_closing = false;
};

// The customer commands shared by the main window's customer page and the selector;
// grid is the customer list the command works on (over Tbl_Cari_Liste).
namespace cari {
void musteriEkle(QWidget *parent, int mode = TFrm_Cari_Kart::NewForList);
void musteriGuncelle(QWidget *parent, ui::DataGrid *grid);
// The card on one existing customer (mode 0), for the document editors' "Kart" buttons.
void musteriKarti(QWidget *parent, const QVariant &customerId);
void musteriSil(QWidget *parent, ui::DataGrid *grid);
// "Tümünü Sil": every customer the list holds, except those quotations or orders use.
void tumunuSil(QWidget *parent, ui::DataGrid *grid);
void notlar(QWidget *parent, ui::DataGrid *grid);
void cariGruplar(QWidget *parent);
// Quotations plus orders that point to the customer.
int usageCount(const QVariant &customerId);
// Registers the customer page commands ("Cari Gruplar", "Müşteri Ekle", "Müşteri Güncelle",
// "Müşteri Sil", "Müşteri Tümünü Sil", "Notlar") with the main window's openers;
// customerList gives the customer page's grid the commands act on.
void registerOpeners(std::function<ui::DataGrid *()> customerList);
} // namespace cari

} // namespace kv
