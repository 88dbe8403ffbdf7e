#pragma once

#include "documents/DocumentEditor.h"

class QCheckBox;

namespace kv {

class OptionsPage;
class PicturesPage;

// The quotation editor: the document editor with cost, labour, options and pictures,
// the product information boxes, revisions and the quotation's own detail fields.
class TFrm_Teklif : public DocumentEditor
{
    Q_OBJECT
public:
    // The opener has opened Tbl_Teklif and positioned it; see kv::teklif.
    explicit TFrm_Teklif(Mode mode, QWidget *parent = nullptr);
    ~TFrm_Teklif() override;

    ui::DataGrid *costGrid() const { return m_cost; }
    ui::DataGrid *labourGrid() const { return m_labour; }
    OptionsPage *optionsPage() const { return m_options; }
    PicturesPage *picturesPage() const { return m_pictures; }
    QLabel *revisionMarker() const { return m_revisionMarker; }
    // The info box of the sales tab: "Tarih", "Miktar", "Fiyat" of the last price.
    QStringList lastPriceTexts() const;

public Q_SLOTS:
    void revizyonlar();       // "Teklife Ait Revizyonlar"
    void gecerliTeklifeGit(); // "Geçerli Teklife Git"
    void urunKartBilgisi();   // "Ürün/Hizmet Kart Bilgisi"
    void urunFiyatAnalizi();  // "Ürün Fiyat Analizi"
    void digerDovizUrun();    // "Diğer Döviz Cinsinden Ürün/Hizmet Fiyat Bilgisi"
    void digerDovizToplam();  // "Diğer Döviz Cinsinden Teklif Toplam Fiyat Bilgisi"

protected:
    void showing() override;
    void viewing() override;
    void headerEdited(const QString &field) override;
    void headerRefreshed() override;
    void lineChanged() override;
    void blinking() override;
    void tabShown(QWidget *page) override;
    void restoreLayouts() override;
    void storeLayouts() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSalesTab();
    QWidget *buildCostTab();
    QWidget *buildDetailTab();
    QWidget *buildInfoBox(bool sales);
    void buildLineGrids();
    void updateProfit();
    void updateReminderDate();
    void applyRights();

    OptionsPage *m_options = nullptr;
    PicturesPage *m_pictures = nullptr;
    ui::DataGrid *m_cost = nullptr;
    ui::DataGrid *m_labour = nullptr;
    QCheckBox *m_remind = nullptr;
    ui::DateEdit *m_reminderDate = nullptr;
    QLabel *m_revisionMarker = nullptr;
    QPushButton *m_gecerli = nullptr;
    QPushButton *m_revizyonlar = nullptr;
    QList<QWidget *> m_adminOnly;
    struct InfoBox;
    QList<InfoBox *> m_infoBoxes;
    QVariant m_idAtShowing;
    void readLastPrice();
    void showLastPrice();
    QString m_lastPriceKey;  // line/product/customer of the last-price lookup shown
    QStringList m_lastPrice; // date, quantity, price
};

} // namespace kv
