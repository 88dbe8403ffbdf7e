/*
 * Builds the page of a quotation's optional products: a grid on the options dataset with a row of
 * command buttons below it. Changes to the lines go through a DocumentLines object set up for
 * options or through the product and package windows, while the page itself handles the columns,
 * the read-only state and the customer check. The three commands that add new lines first pass
 * customerChosen(); copying, moving and deleting go straight to DocumentLines inside
 * Application::guarded(). The header dataset is shared with the rest of the document, so it is
 * posted before adding and reread after deleting.
 */
#include "documents/OptionsPage.h"

#include "data/Dataset.h"
#include "data/DisplayStyles.h"
#include "data/datamodul.h"
#include "documents/DocumentLines.h"
#include "documents/Kolon_Ayarla.h"
#include "masterdata/stok_paket.h"
#include "masterdata/stok_sec.h"
#include "runtime/Application.h"
#include "ui/ColumnFormats.h"
#include "ui/Commands.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

OptionsPage::OptionsPage(Dataset *header, Dataset *options, QWidget *parent)
    : QWidget(parent), m_header(header), m_options(options),
      m_lines(new DocumentLines(header, options, DocumentLines::quotationOptions()))
{
    setObjectName(u"Opsiyonel Ürünler"_s);
    // As the lines: in SIRA order (the moves rely on it), Enter walks the inputs.
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(u"TeklifFormu1"_s);
    m_grid->setSortingEnabled(false);
    m_grid->setFilterRowEnabled(false);
    m_grid->setGroupingEnabled(false);
    m_grid->setEnterMovesToNextCell(true);
    m_grid->setDataset(options);
    // Pointers into the data module's styles, not copies: the format functions read them at each
    // display, so a later change of style is picked up. The styles therefore have to outlive the
    // grid.
    const NumberStyle *doc = &Frm_DataModule->styles.documentCurrency;
    const NumberStyle *qty = &Frm_DataModule->styles.quantity;
    const auto styled = [](const NumberStyle *st) {
        return [st](const QVariant &v) { return st->display(v.toDouble()); };
    };
    // The ellipsis buttons in the code and name cells open the same product window as the
    // "Ürün/Hizmet Ekle" button, with the same customer check.
    const auto pick = [this] { urunEkle(); };
    // Only the columns marked editable take input. TUTAR is neither editable nor focusable, so
    // Enter passes over it, and its footer is summed per PARA_BIRIMI because lines can be in
    // different currencies.
    QList<ui::GridColumn> cols = {
        {.field = u"STOK_KODU"_s, .caption = u"Kodu"_s, .width = 90, .editable = true,
         .footer = ui::GridFooter::Count, .footerFormat = u"Satır: ,0"_s, .ellipsis = pick},
        {.field = u"STOK_ADI"_s, .caption = u"Ürün / Hizmet Adı"_s, .width = 220, .editable = true, .ellipsis = pick},
        {.field = u"MIKTAR"_s, .caption = u"Miktar"_s, .width = 70, .format = styled(qty), .editable = true},
        {.field = u"BIRIM"_s, .caption = u"Birim"_s, .width = 50, .editable = true},
        {.field = u"BIRIM_FIYAT"_s, .caption = u"Birim Fiyat"_s, .width = 110, .format = ui::unitPriceFormat(doc),
         .editable = true},
        {.field = u"TUTAR"_s, .caption = u"Tutar"_s, .width = 100, .format = styled(doc),
         .footer = ui::GridFooter::Sum, .footerFormat = u",0.00"_s, .sumPer = u"PARA_BIRIMI"_s,
         .focusable = false},
        {.field = u"PARA_BIRIMI"_s, .caption = u"Para Birimi"_s, .width = 60, .editable = true,
         .pickList = {Frm_DataModule->Tbl_Doviz_Lkp, u"KOD"_s, {u"KOD"_s, u"TANIM"_s}}},
        {.field = u"NOTLAR"_s, .caption = u"Notlar"_s, .width = 160, .editable = true, .popupHeight = 300},
        {.field = u"SIRA"_s, .caption = u"Sıra"_s, .width = 40, .visible = false, .focusable = false},
    };
    // Added hidden and with placeholder captions; applyCustomFields() shows and names them by the
    // same field names.
    for (int n = 1; n <= 3; ++n)
        cols.append({.field = u"OZEL_ALAN_%1"_s.arg(n), .caption = u"Özel Alan %1"_s.arg(n), .width = 90,
                     .visible = false, .focusable = false});
    m_grid->setColumns(cols);

    auto *row = new QHBoxLayout;
    // Buttons made with changes set are collected in m_commands, the list that setReadOnly()
    // disables. A new command that alters lines must keep the default.
    const auto command = [&](const QString &caption, void (OptionsPage::*slot)(), bool changes = true) {
        QPushButton *b = ui::addCommand(this, row, caption, slot);
        if (changes)
            m_commands << b;
    };
    command(u"Ürün/Hizmet Ekle"_s, &OptionsPage::urunEkle);
    command(u"Boş Satır Ekle"_s, &OptionsPage::bosSatirEkle);
    command(u"Stok Paket Ekle"_s, &OptionsPage::stokPaketEkle);
    command(u"Satır Sil"_s, &OptionsPage::satirSil);
    command(u"Satır Kopyala"_s, &OptionsPage::satirKopyala);
    command(u"Satır Aşağı"_s, &OptionsPage::satirAsagi);
    command(u"Satır Yukarı"_s, &OptionsPage::satirYukari);
    // Left out of m_commands, since choosing columns does not touch the document and stays
    // possible in a read-only one.
    command(u"Kolon Gizle/Göster"_s, &OptionsPage::kolonGizleGoster, false);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(row);
}

// DocumentLines is created without a parent, so the page has to delete it itself.
OptionsPage::~OptionsPage() { delete m_lines; }

// Switches the command buttons only; the grid's own editing is not changed here.
void OptionsPage::setReadOnly(bool on)
{
    for (QWidget *w : std::as_const(m_commands))
        w->setEnabled(!on);
}

void OptionsPage::applyCustomFields()
{
    // The product card's custom fields come with the options' select; shown as the settings say.
    Dataset *t = Frm_DataModule->Tbl_Tanimlar;
    // If the opening fails, the table stays inactive and the loop below hides all three columns.
    if (!t->isActive())
        Application::guarded([&] { t->open(); });
    for (int n = 1; n <= 3; ++n) {
        const QString field = u"OZEL_ALAN_%1"_s.arg(n);
        // The setting is stored as text, and anything other than "True" hides the column. The
        // caption is replaced only for a shown column.
        const bool shown = t->isActive() && !t->isEmpty() &&
                           t->value(u"OZEL_ALAN_VISIBLE_%1"_s.arg(n)).toString() == u"True"_s;
        if (shown)
            m_grid->setColumnCaption(field, t->value(u"OZEL_ALAN_LABEL_%1"_s.arg(n)).toString());
        m_grid->setColumnVisible(field, shown);
    }
}

// Posts a header still under edit first, so that the check sees the customer the user has just
// entered. Callers must stop when it returns false.
bool OptionsPage::customerChosen()
{
    if (m_header->isEditing())
        Application::guarded([&] { m_header->post(); });
    return m_lines->requireCustomer(this);
}

void OptionsPage::urunEkle()
{
    if (!customerChosen())
        return;
    // The target is set on the class before the window is built, and tells the selector to add to
    // the options instead of another list.
    TFrm_Stok_Sec::setTarget(TFrm_Stok_Sec::TeklifOpsiyon, mapToGlobal(QPoint(0, 0)));
    TFrm_Stok_Sec selector(this);
    ui::ModalOpener::exec(&selector);
}

void OptionsPage::bosSatirEkle()
{
    if (!customerChosen())
        return;
    Application::guarded([&] { m_lines->addEmptyLine(); });
    // Brings the keyboard back from the button to the grid, so the new line can be filled in at
    // once.
    m_grid->setFocus();
}

void OptionsPage::stokPaketEkle()
{
    if (!customerChosen())
        return;
    TFrm_Stok_Paket packages(this, TFrm_Stok_Paket::QuotationOptions);
    ui::ModalOpener::exec(&packages);
}

void OptionsPage::satirSil()
{
    Application::guarded([&] {
        m_lines->deleteLine(this);
        // Rereads the header once the line is gone. It stands in the same guarded block, so an
        // error thrown by the deletion skips it.
        if (m_header->isActive())
            m_header->refreshRow();
    });
}

void OptionsPage::satirKopyala()
{
    Application::guarded([&] { m_lines->copyLine(this); });
}

void OptionsPage::satirAsagi()
{
    // true moves the line down and false, in satirYukari(), moves it up. Both depend on the grid
    // showing the lines in SIRA order, which is why sorting is switched off in the constructor.
    Application::guarded([&] { m_lines->moveLine(true); });
}

void OptionsPage::satirYukari()
{
    Application::guarded([&] { m_lines->moveLine(false); });
}

void OptionsPage::kolonGizleGoster()
{
    // The chooser works on this page's grid directly and exists only for the length of the call.
    TFrm_Kolon_Ayarla chooser(m_grid, this);
    ui::ModalOpener::exec(&chooser);
}

} // namespace kv
