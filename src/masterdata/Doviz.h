#pragma once

#include <QDialog>

class QPushButton;

namespace kv {

class Dataset;
class RateDownloader;
namespace ui {
class DataGrid;
}

// The currency list (DOVIZ), edited in place; changes stay in Tr_Kart until "Kaydet".
class TFrm_Doviz : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Doviz(QWidget *parent = nullptr);
    ~TFrm_Doviz() override;

    ui::DataGrid *grid() const { return m_grid; }
    RateDownloader *downloader() const { return m_net; }

public Q_SLOTS:
    void kayitEkle();           // "Kayıt &Ekle"
    void kayitSil();            // "Kayıt &Sil"
    void internettenGuncelle(); // "İnternetten Güncelle": names of defined currencies from the feed
    void kaydet();              // "Kaydet"
    void vazgec();              // "Vazgeç"

protected:
    void reject() override; // closing the window discards as "Vazgeç" does
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appendRow();

    Dataset *m_ds;
    ui::DataGrid *m_grid;
    RateDownloader *m_net;
};

} // namespace kv
