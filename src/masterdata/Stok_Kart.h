#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabBar;
class QTabWidget;

namespace kv {

class Dataset;
namespace ui {
class DataGrid;
class FieldBinder;
class PictureBox;
class RichTextEditor;
} // namespace ui

// The product card over Tbl_Stok_Kart. A new or copied product is already a posted,
// uncommitted row of Tr_Kart when the card opens; "Kaydet" commits it, "Vazgeç"
// rolls it back (its generator value stays used).
class TFrm_Stok_Kart : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Stok_Kart(QWidget *parent = nullptr);
    ~TFrm_Stok_Kart() override;

    // The product commands of the product page and the selector, on Tbl_Stok_Liste.
    static void stokEkle(QWidget *parent);
    static void stokGuncelle(QWidget *parent);
    // The card on one product, for the document editors' "Ürün/Hizmet Kart Bilgisi".
    static void stokKarti(QWidget *parent, const QVariant &stokId);
    static void stokSil(QWidget *parent);
    // "Tümünü Sil": every product the list shows, but those quotations or orders use.
    static void tumunuSil(QWidget *parent, ui::DataGrid *grid);
    static void stokKopyala(QWidget *parent);
    // Set by "Stok Ekle" until the card closes.
    static bool newProductFlag();
    // Quotation and order lines that point at the product.
    static int usageCount(const QVariant &stokId);

    QTabWidget *tabs() const { return m_tabs; }
    QLineEdit *editor(const QString &field) const;
    QComboBox *groupBox() const { return m_group; }
    QComboBox *currencyBox(const QString &field) const;
    QLabel *customLabel(int n) const { return m_customLabels.value(n - 1); }
    QLineEdit *customEdit(int n) const { return m_customEdits.value(n - 1); }
    ui::RichTextEditor *richText() const { return m_rich; }
    QTabBar *textStrip() const { return m_textStrip; }
    QTabBar *pictureStrip() const { return m_pictureStrip; }
    ui::PictureBox *pictureBox() const { return m_picture; }

public Q_SLOTS:
    void yeniKayit(); // "Yeni Kayıt"
    bool kaydet();    // "Kaydet"; false when refused or failed (the card stays open)
    void vazgec();    // "Vazgeç"

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Escape discards as "Vazgeç"

private:
    QWidget *buildMain();
    QWidget *buildTexts();
    QWidget *buildPictures();
    void applyCustomFields();
    void commitEditors();
    void postAndReread();

    Dataset *m_ds;
    ui::FieldBinder *m_binder = nullptr;
    QTabWidget *m_tabs = nullptr;
    QComboBox *m_group = nullptr;
    QList<QPair<QString, QComboBox *>> m_currencies;
    QList<QPair<QString, QLineEdit *>> m_edits;
    QList<QLabel *> m_customLabels;
    QList<QLineEdit *> m_customEdits;
    ui::RichTextEditor *m_rich = nullptr;
    QTabBar *m_textStrip = nullptr;
    QTabBar *m_pictureStrip = nullptr;
    ui::PictureBox *m_picture = nullptr;
    bool m_closing = false;
};

} // namespace kv
