#pragma once

#include "followup/ReportDialog.h"

#include <QVariant>

namespace kv {

namespace ui {
class DataGrid;
}

// Which of the five lists the report window shows.
enum class ReportKind
{
    Quotations,     // "TEKLİF LİSTESİ"
    QuotationLines, // "TEKLİF SATIR LİSTESİ"
    Orders,         // "SİPARİŞ LİSTESİ"
    OrderLines,     // "SİPARİŞ DETAY LİSTESİ"
    Deliveries      // "SİPARİŞ TESLİMAT LİSTESİ"
};

// What the list is restricted to: nothing, one customer or one product (by its ID).
enum class ReportRestriction
{
    None,
    Customer,
    Product
};

// The report window: one flat, filterable list joined across the document tables,
// in Tbl_Raporlar, from which the document of a row opens in its editor. It covers
// the screen's work area; Esc or "Kapat" closes it.
class TFrm_Raporlar : public ReportDialog
{
    Q_OBJECT
public:
    TFrm_Raporlar(ReportKind kind, ReportRestriction restriction = ReportRestriction::None,
                  const QVariant &restrictionId = {}, QWidget *parent = nullptr);
    ~TFrm_Raporlar() override;

    ReportKind kind() const { return m_kind; }
    ui::DataGrid *grid() const { return m_grid; }
    QString title() const;

    // The kind's statement. It binds :TEMSILCI when only the user's own documents show,
    // :CARI or :STOK for a restriction.
    static QString selectSql(ReportKind kind, ReportRestriction restriction, bool ownDocumentsOnly);
    static QString layoutName(ReportKind kind); // under Ayarlar/: "RTeklif", "RSTeklif", ...
    static QString titleOf(ReportKind kind);

public Q_SLOTS:
    void duzenle();     // "Teklif Düzenle" / "Sipariş Düzenle"
    void incele();      // "Teklifi İncele" / "Sipariş İncele"
    void aramaFiltre(); // "Arama ve Filtreleme"
    void excelAktar();  // "Excel'e Aktar"

protected:
    void showEvent(QShowEvent *event) override;
    void releaseData() override; // clears the filter, stores the layout, closes the list

private:
    bool isOrderKind() const { return m_kind >= ReportKind::Orders; }
    void openList(ReportRestriction restriction, const QVariant &restrictionId);
    void openDocument(bool view);
    QString searchField() const;

    ReportKind m_kind;
    ui::DataGrid *m_grid = nullptr;
};

namespace raporlar {
// Opens the report window as the menus do: with a restriction, on the row the customer
// or product list shows ("Kayıt bulunumadı !" when it shows none).
void open(QWidget *parent, ReportKind kind, ReportRestriction restriction = ReportRestriction::None);
} // namespace raporlar

} // namespace kv
