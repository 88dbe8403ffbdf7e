#pragma once

#include <QDate>
#include <QDialog>
#include <QTime>

class QLineEdit;
class QTimeEdit;

namespace kv {

namespace ui {
class DateEdit;
class FieldBinder;
} // namespace ui

// "Teslim Detay": what a delivery went out with. The new-delivery page gathers the
// details for the deliveries the caller writes; the detail page edits the focused
// delivery of Tbl_Siparis_Teslimat. The caller chooses the page.
class TFrm_Sevkiyat_Detay : public QDialog
{
    Q_OBJECT
public:
    enum Page
    {
        NewDelivery,
        Detail
    };
    struct Details
    {
        QTime time;
        QDate date;
        QString evrakNo, plaka, soforAdi, tel, nakliyeFirmasi;
    };

    TFrm_Sevkiyat_Detay(Page page, QWidget *parent = nullptr);

    Page page() const { return m_page; }
    Details details() const; // the new-delivery page's inputs
    QWidget *input(const QString &caption) const; // by its caption, e.g. "Plaka :"

public Q_SLOTS:
    void tamam(); // "Tamam"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Page m_page;
    ui::FieldBinder *m_binder = nullptr;
    QTimeEdit *m_time = nullptr;
    ui::DateEdit *m_date = nullptr;
    QLineEdit *m_texts[5] = {};
};

} // namespace kv
