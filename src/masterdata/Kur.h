#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QStyledItemDelegate;

namespace kv {

class Dataset;
class RateDownloader;
namespace ui {
class DataGrid;
class DateEdit;
} // namespace ui

// The exchange rates (KUR) of one chosen day, edited in place; the day's rates can
// be downloaded from the central bank. Changes stay in Tr_Liste until "Kaydet".
class TFrm_Kur : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Kur(QWidget *parent = nullptr);
    ~TFrm_Kur() override;

    ui::DataGrid *grid() const { return m_grid; }
    QStyledItemDelegate *currencyEditor() const { return m_currencyEditor; }
    ui::DateEdit *dateBox() const { return m_date; }
    QLabel *noticeBand() const { return m_notice; }
    RateDownloader *downloader() const { return m_net; }
    QDate day() const { return m_day; }

    // The day query: the grid shows the rates of this day only.
    void setDay(const QDate &day);

public Q_SLOTS:
    void internettenGuncelle(); // "İnternetten Güncelle"
    void kayitEkle();           // "Kayıt &Ekle"
    void kayitSil();            // "Kayıt &Sil"
    void tumunuSil();           // "Tümünü Sil"
    void dovizTanimla();        // "Döviz Tanımla"
    void kaydet();              // "Kaydet"
    void vazgec();              // "Vazgeç"

protected:
    void reject() override; // closing the window discards as "Vazgeç" does

private:
    QString currencyName(const QString &code) const;

    Dataset *m_ds;
    Dataset *m_doviz;
    ui::DataGrid *m_grid;
    ui::DateEdit *m_date;
    QLabel *m_notice;
    RateDownloader *m_net;
    QStyledItemDelegate *m_currencyEditor;
    QDate m_day;
};

} // namespace kv
