#pragma once

#include "followup/ReportDialog.h"

#include <QDate>
#include <QList>

class QListWidget;
class QStackedWidget;

namespace kv {

class AnalysisChart;
namespace ui {
class DataGrid;
class DateEdit;
} // namespace ui

// "Teklif Analiz": current quotations between two dates (both included), counted and
// summed in five grouped views, each with a chart beside it. Only administrators open
// it (the main window tests that). Reads Tbl_Analiz.
class TFrm_Analiz : public ReportDialog
{
    Q_OBJECT
public:
    enum View
    {
        Monthly,        // "Aylık Teklif Durumu"
        Totals,         // "Teklif Toplam Durumu"
        Representative, // "Satış Temsilcisi Teklifler"
        Customer,       // "Müşteri Teklifleri"
        Product,        // "Ürün Teklif Durumu"
        ViewCount
    };

    explicit TFrm_Analiz(QWidget *parent = nullptr);
    ~TFrm_Analiz() override;

    static QString viewName(int view);
    static QString hintText();
    // The view's statement; binds :D1 and :D2.
    static QString selectSql(int view);

    int currentView() const { return m_view; }
    ui::DataGrid *grid(int view) const { return m_grids.value(view); }
    ui::DataGrid *currentGrid() const { return grid(m_view); }
    AnalysisChart *chart() const { return m_chart; }
    ui::DateEdit *startDate() const { return m_start; }
    ui::DateEdit *endDate() const { return m_end; }
    // The dates the shown result was run with (invalid before the first run).
    QDate ranFrom() const { return m_ranFrom; }
    QDate ranTo() const { return m_ranTo; }

public Q_SLOTS:
    void showView(int view); // a click in the list on the left: shows and runs it
    void raporla();          // "&Raporla": nothing while a date is empty
    void excelAktar();       // "Excel'e Aktar"

protected:
    void releaseData() override;

private:
    void run();

    QListWidget *m_views = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<ui::DataGrid *> m_grids;
    AnalysisChart *m_chart = nullptr;
    ui::DateEdit *m_start = nullptr;
    ui::DateEdit *m_end = nullptr;
    int m_view = -1;
    QDate m_ranFrom;
    QDate m_ranTo;
};

} // namespace kv
