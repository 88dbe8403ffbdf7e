/*
 * Connects command names to the functions that open the report lists and the analysis windows. A
 * table pairs report names with a kind and a restriction, and a loop turns its rows into openers;
 * the two analysis windows are set separately.
 */
#include "followup/RaporKomutlari.h"

#include "followup/Fiyat_Analiz.h"
#include "followup/Rapor_Filtre.h"
#include "followup/Raporlar.h"
#include "runtime/WindowOpeners.h"
#include "ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace kv::raporlar {

// The names are the lookup keys, so a renamed command must be changed here as well.
void registerOpeners()
{
    struct Item
    {
        QString name;
        ReportKind kind;
        ReportRestriction restriction;
    };
    // "Teklifler" and "Siparişler" open whole documents for a customer but document lines for a
    // product, so the same last word does not mean the same kind.
    const QList<Item> items = {
        {u"Raporlar/Teklif Raporları"_s, ReportKind::Quotations, ReportRestriction::None},
        {u"Raporlar/Teklif Satır Raporları"_s, ReportKind::QuotationLines, ReportRestriction::None},
        {u"Raporlar/Sipariş Raporları"_s, ReportKind::Orders, ReportRestriction::None},
        {u"Raporlar/Sipariş Satır Raporları"_s, ReportKind::OrderLines, ReportRestriction::None},
        {u"Raporlar/Sipariş Teslimat Raporları"_s, ReportKind::Deliveries, ReportRestriction::None},
        {u"Müşteri Takip İşlemleri/Teklifler"_s, ReportKind::Quotations, ReportRestriction::Customer},
        {u"Müşteri Takip İşlemleri/Teklif Verilen Ürünler"_s, ReportKind::QuotationLines,
         ReportRestriction::Customer},
        {u"Müşteri Takip İşlemleri/Siparişler"_s, ReportKind::Orders, ReportRestriction::Customer},
        {u"Müşteri Takip İşlemleri/Sipariş Verilen Ürünler"_s, ReportKind::OrderLines, ReportRestriction::Customer},
        {u"Müşteri Takip İşlemleri/Sipariş Teslimat"_s, ReportKind::Deliveries, ReportRestriction::Customer},
        {u"Ürün Takip İşlemleri/Teklifler"_s, ReportKind::QuotationLines, ReportRestriction::Product},
        {u"Ürün Takip İşlemleri/Siparişler"_s, ReportKind::OrderLines, ReportRestriction::Product},
        {u"Ürün Takip İşlemleri/Sipariş Teslimat"_s, ReportKind::Deliveries, ReportRestriction::Product},
    };
    // Kind and restriction are copied into the lambda, because items is gone by the time an opener
    // runs.
    for (const Item &i : items)
        WindowOpeners::set(i.name, [kind = i.kind, restriction = i.restriction](QWidget *parent) {
            open(parent, kind, restriction);
        });
    WindowOpeners::set(u"Analiz"_s, [](QWidget *parent) {
        // The window lives on the stack for its modal run and is destroyed when exec() returns.
        TFrm_Analiz w(parent);
        ui::ModalOpener::exec(&w);
    });
    WindowOpeners::set(u"Ürün Fiyat Analizi"_s, &TFrm_Fiyat_Analiz::open);
}

} // namespace kv::raporlar
