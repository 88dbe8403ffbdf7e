/*
 * Declares a dialog that edits one settings record through a data set and a field binder, both
 * held as pointers. The accessors hand out the dialog's own editors, so whatever a caller does to
 * one of them acts on the live widget. The numbered editors sit in two lists and are asked for by
 * a number starting at 1.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QTabWidget;
class QCheckBox;
class QLineEdit;
class QSpinBox;
class QPlainTextEdit;

namespace kv {

// Belongs to kv itself, not to kv::ui; declared inside the inner namespace it would name a
// different type and m_ds would no longer match.
class Dataset;
namespace ui {
class FieldBinder;
class PictureBox;
class NumberEdit;
class RichTextEditor;
} // namespace ui

// The settings window: the single TANIMLAR row, edited in place; "Kaydet" commits,
// "Vazgeç" rolls back, closing otherwise leaves the edits pending.
class TFrm_Tanimlar : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Tanimlar(QWidget *parent = nullptr);
    ~TFrm_Tanimlar() override;

    QTabWidget *tabs() const { return m_tabs; }
    QComboBox *paraOndalik() const { return m_paraOndalik; }
    QComboBox *miktarOndalik() const { return m_miktarOndalik; }
    QComboBox *kurSec() const { return m_kurSec; }
    QComboBox *paraBirimi() const { return m_paraBirimi; }
    QLineEdit *teklifNo() const { return m_teklifNo; }
    QSpinBox *gecerlilik() const { return m_gecerlilik; }
    ui::NumberEdit *kdvOrani() const { return m_kdv; }
    ui::PictureBox *sagLogo() const { return m_sagLogo; }
    ui::PictureBox *solLogo() const { return m_solLogo; }
    ui::RichTextEditor *texts() const { return m_texts; }
    // Numbers start at 1: label(1) reads index 0. For a number outside the list, such as 0,
    // value() gives null instead of failing, so test the result when the number is not fixed.
    QLineEdit *label(int n) const { return m_labels.value(n - 1); }
    QCheckBox *visible(int n) const { return m_visible.value(n - 1); }
    QPlainTextEdit *bankDetails() const { return m_bank; }
    QLineEdit *mailPassword() const { return m_mailPassword; }
    QCheckBox *mailTrustSelfSigned() const { return m_mailTrust; }

public Q_SLOTS:
    bool kaydet(); // "Kaydet"
    void vazgec(); // "Vazgeç"
    void denemeGonder(); // "Deneme Gönder" of the "E-posta" page

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildDefaults();
    QWidget *buildLogos();
    QWidget *buildTexts();
    QWidget *buildOther();
    QWidget *buildMail();
    void loadKurSec();
    void commitEditors();

    // These two pointers have no initialiser here, unlike the editors below, so the constructor
    // has to set them before anything reads them.
    Dataset *m_ds;
    ui::FieldBinder *m_binder;
    QTabWidget *m_tabs = nullptr;
    QComboBox *m_paraOndalik = nullptr;
    QComboBox *m_miktarOndalik = nullptr;
    QComboBox *m_kurSec = nullptr;
    QComboBox *m_paraBirimi = nullptr;
    QLineEdit *m_teklifNo = nullptr;
    QSpinBox *m_gecerlilik = nullptr;
    ui::NumberEdit *m_kdv = nullptr;
    ui::PictureBox *m_sagLogo = nullptr;
    ui::PictureBox *m_solLogo = nullptr;
    ui::RichTextEditor *m_texts = nullptr;
    // Position is meaning in both lists: the entry for number n must stand at index n - 1, so
    // inserting or reordering entries changes what label() and visible() return.
    QList<QLineEdit *> m_labels;
    QList<QCheckBox *> m_visible;
    QPlainTextEdit *m_bank = nullptr;
    QLineEdit *m_mailPassword = nullptr;
    QCheckBox *m_mailTrust = nullptr;
    bool m_loadingKur = false;
};

} // namespace kv
