#pragma once

#include "followup/ReportDialog.h"

class QLabel;

namespace kv {

namespace ui {
class DataGrid;
}

// "Ürün Fiyat Analizi": every quotation line of the product on the quotation editor's
// current line (archived revisions included), newest first, so that the user sees at
// which prices it was offered before. Reads Tbl_Fiyat_Analiz, which follows the
// editor's lines.
class TFrm_Fiyat_Analiz : public ReportDialog
{
    Q_OBJECT
public:
    explicit TFrm_Fiyat_Analiz(QWidget *editor = nullptr);
    ~TFrm_Fiyat_Analiz() override;

    ui::DataGrid *grid() const { return m_grid; }
    QString productName() const;

    // Its statement; binds :STOK_KART_ID (from the line) and, for an ordinary user, :TEMSILCI.
    static QString selectSql(bool ownDocumentsOnly);

    // From the quotation editor: the price analysis of the line its grid shows as current.
    static void open(QWidget *editor);

protected:
    void releaseData() override;

private:
    ui::DataGrid *m_grid = nullptr;
    QLabel *m_title = nullptr;
};

} // namespace kv
