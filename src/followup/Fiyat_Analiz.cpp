/*
 * Shows what a product was quoted at before: the quotation lines with the same product as the
 * editor's current line, newest first. open() settles which line is current and runs the window
 * modally; the constructor builds the grid, takes the title from that line and opens
 * Tbl_Fiyat_Analiz, whose product parameter follows the editor's lines. That dataset belongs to
 * the data module, so releaseData detaches the grid and closes it when the window goes.
 */
#include "followup/Fiyat_Analiz.h"

#include "data/datamodul.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "ui/ColumnFormats.h"
#include "ui/Commands.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Regional.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
TFrm_DataModule *dm() { return Frm_DataModule; }
} // namespace

// STOK_KART_ID is filled from the master line. TEMSILCI exists in the text only when
// ownDocumentsOnly is true, so the caller may set it only in that case.
QString TFrm_Fiyat_Analiz::selectSql(bool ownDocumentsOnly)
{
    // A line without product (empty or 0) has no history: the ID test keeps it empty.
    QString sql = u"SELECT L.ID, L.STOK_KART_ID, L.STOK_ADI, L.MIKTAR, L.BIRIM, L.BIRIM_FIYAT, "
                  "L.TEKLIF_PARA_BIRIMI, T.SATIS_TEMSILCISI, T.EVRAK_NO, T.TARIH, R.UNVANI "
                  "FROM TEKLIF_SATIR L LEFT OUTER JOIN TEKLIF T ON T.ID = L.TEKLIF_ID "
                  "LEFT OUTER JOIN REHBER R ON R.ID = L.CARI_KART_ID "
                  "WHERE L.STOK_KART_ID = :STOK_KART_ID AND L.STOK_KART_ID > 0"_s;
    // Besides other people's quotations, this test drops lines whose quotation is missing: the
    // outer join leaves their SATIS_TEMSILCISI null, and null equals nothing.
    if (ownDocumentsOnly)
        sql += u" AND T.SATIS_TEMSILCISI = :TEMSILCI"_s;
    return sql + u" ORDER BY T.TARIH DESC, L.ID DESC"_s;
}

TFrm_Fiyat_Analiz::TFrm_Fiyat_Analiz(QWidget *editor) : ReportDialog(editor)
{
    setObjectName(u"TFrm_Fiyat_Analiz"_s);
    setWindowTitle(u"Ürün Fiyat Analizi"_s);
    // With the title bar's close button gone, "Kapat" is the visible way out, and it ends in
    // QDialog::reject.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    ui::keepWindowSize(this, u"TFrm_Fiyat_Analiz"_s, {820, 420});
    // The editor may be null; the window then stays wherever it is placed by default.
    if (editor)
        move(editor->geometry().topLeft());

    m_title = new QLabel(this);
    m_title->setObjectName(u"urunAdi"_s);
    // Without this the label would leave its background unpainted and the white text would stand
    // on the dialog's own colour.
    m_title->setAutoFillBackground(true);
    m_title->setMargin(6);
    QPalette p = m_title->palette();
    p.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x79));
    p.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(p);
    QFont f = m_title->font();
    f.setBold(true);
    // Relative to the current font, so it follows the user's setting: 10 points become 12.
    f.setPointSizeF(f.pointSizeF() * 1.2);
    m_title->setFont(f);

    using ui::GridBand;
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(u"Fiyat_Analiz"_s);
    m_grid->setColumns({
        {.field = u"TARIH"_s, .caption = u"Tarih"_s, .width = 85, .band = GridBand::Left, .format = ui::formatDate,
         .alignment = Qt::AlignCenter},
        {.field = u"EVRAK_NO"_s, .caption = u"Teklif No"_s, .width = 90, .band = GridBand::Left},
        {.field = u"UNVANI"_s, .caption = u"Müşteri Adı/Ünvanı"_s, .width = 230, .band = GridBand::Left},
        {.field = u"MIKTAR"_s, .caption = u"Miktar"_s, .width = 70, .format = ui::quantityFormat()},
        {.field = u"BIRIM"_s, .caption = u"Birim"_s, .width = 55},
        {.field = u"BIRIM_FIYAT"_s, .caption = u"Birim Fiyat"_s, .width = 100, .format = ui::unitPriceFormat()},
        {.field = u"TEKLIF_PARA_BIRIMI"_s, .caption = u"Döviz"_s, .width = 45},
        {.field = u"SATIS_TEMSILCISI"_s, .caption = u"Teklifi Hazırlayan"_s, .width = 140},
    });
    // Matches the select's own order, newest date first.
    m_grid->sortBy(u"TARIH"_s, Qt::DescendingOrder);
    m_grid->setAlternateRowColor(QToolTip::palette().color(QPalette::ToolTipBase));

    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    ui::addCommand(this, bar, u"Kapat"_s, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_title);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bar);

    // The title needs an open dataset with a current row; otherwise it stays empty and no value is
    // asked for.
    Dataset *lines = dm()->Tbl_Teklif_Satir;
    m_title->setText(lines->isActive() && lines->currentRow() >= 0 ? lines->value(u"STOK_ADI"_s).toString()
                                                                    : QString());
    // Closed first, because the statement text changes with the user's rights. The right is read
    // once, so the condition in the text and the parameter set for it can't disagree. The guard's
    // result is ignored: after a failure the window still opens, without a history.
    Application::guarded([] {
        Dataset *ds = dm()->Tbl_Fiyat_Analiz;
        ds->close();
        const bool own = Rights::seesOnlyOwnDocuments();
        ds->setSelectSql(selectSql(own));
        if (own)
            ds->setParam(u"TEMSILCI"_s, Rights::fullName());
        ds->open(); // the line's product comes from its master, the editor's lines
    });
    m_grid->setDataset(dm()->Tbl_Fiyat_Analiz);
}

// Released here because m_grid still exists at this point, and a virtual call from the base
// destructor would no longer reach this class's releaseData.
TFrm_Fiyat_Analiz::~TFrm_Fiyat_Analiz() { release(); }

QString TFrm_Fiyat_Analiz::productName() const { return m_title->text(); }

// The filter is cleared while the grid still has its rows, and the grid lets go of the dataset
// before it closes, so it never shows a closed one.
void TFrm_Fiyat_Analiz::releaseData()
{
    m_grid->clearFilter();
    m_grid->setDataset(nullptr);
    Application::guarded([] { dm()->Tbl_Fiyat_Analiz->close(); });
}

void TFrm_Fiyat_Analiz::open(QWidget *editor)
{
    // The line the editor's grid shows as current, not one a filter hides.
    ui::DataGrid::selectShownRow(dm()->Tbl_Teklif_Satir);
    // The constructor reads the title and the product from the current line, so the line has to be
    // selected before this. The window is local: leaving the function destroys it and releases its
    // data.
    TFrm_Fiyat_Analiz w(editor);
    ui::ModalOpener::exec(&w);
}

} // namespace kv
