#pragma once

#include "documents/DocumentParts.h"
#include "documents/Taksit.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace kv {

namespace ui {
class DataGrid;
class DateEdit;
class NumberEdit;
} // namespace ui

// "Ödeme Planı" of a document: the plan rows in a grid with their commands, and the
// installment form ("Taksit Girişi") whose generated installments ("Taksitler") are
// appended to the plan by "Taksitleri Aktar >>". Writes into the editor's transaction.
class PaymentPlanPage : public QWidget
{
    Q_OBJECT
public:
    explicit PaymentPlanPage(const DocumentParts &parts, QWidget *parent = nullptr);

    ui::DataGrid *grid() const { return m_grid; }
    // The form's editors, by caption ("Taksit Tutarı", "Her Ayın", ...).
    QWidget *formField(const QString &caption) const;
    bool showsInstallments() const;
    QList<InstallmentPlan::Installment> installments() const { return m_installments; }
    // View mode: nothing can be generated or changed.
    void setReadOnly(bool on);

public Q_SLOTS:
    // The tab is shown: the form starts from the document's date and total.
    void prepare();
    void taksitlendir();     // "Taksitlendir >>"
    void taksitGiris();      // "<< Taksit Giriş"
    void taksitleriAktar();  // "Taksitleri Aktar >>"
    void satirEkle();        // "Satır Ekle"
    void satirSil();         // "Satır Sil"
    void tumunuSil();        // "Tümünü Sil"
    void excelAktar();       // "Excel'e Aktar"

private:
    InstallmentPlan planFromForm() const;
    void commitForm();
    void showInstallments();
    void appendPlanRow(const QVariantMap &values);

    DocumentParts m_parts;
    ui::DataGrid *m_grid;
    QStackedWidget *m_pages;
    ui::DateEdit *m_islemTarihi;
    ui::NumberEdit *m_tutar;
    ui::NumberEdit *m_pesinat;
    QLineEdit *m_aciklama;
    QComboBox *m_islem;
    ui::DateEdit *m_ilkTarih;
    QLineEdit *m_herAyin;
    QLineEdit *m_aralik;
    QLineEdit *m_adet;
    QLineEdit *m_evrakNo;
    QLineEdit *m_ozel[3];
    QTableWidget *m_list;
    QLabel *m_count;
    QLabel *m_sum;
    QList<QPushButton *> m_commands;
    QList<InstallmentPlan::Installment> m_installments;
    QHash<QString, QWidget *> m_fields;
};

} // namespace kv
