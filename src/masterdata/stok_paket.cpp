/*
 * Maintains stock packages and their lines in two linked grids and, in the picker modes, copies a
 * package's lines into a document. Edits are posted into IBTransaction1 as the user works; saving
 * commits them and cancelling rolls them back. Picking multiplies the line quantities by the
 * entered amount, appends them to the target chosen by the window mode and closes the window
 * without a commit of its own. All exits run through closeDatasets, which also sets the mode to
 * Closed so that the destructor does not repeat the cleanup.
 */
#include "masterdata/stok_paket.h"

#include "data/DisplayStyles.h"
#include "data/datamodul.h"
#include "masterdata/LineTarget.h"
#include "runtime/Application.h"
#include "ui/ColumnFormats.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/GridEditing.h"
#include "ui/WindowSize.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Columns made here are editable from the start, since both grids are used for typing in data.
ui::DataGrid::Column column(const QString &field, const QString &caption, int width)
{
    ui::DataGrid::Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.editable = true;
    return c;
}


// Where a picked package goes, by window mode.
// The picker modes come in the order of LineTarget's kinds.
LineTarget targetOf(int mode)
{
    // Maintenance and other modes outside the picker range get an empty target, which has no lines
    // to append to.
    if (mode < TFrm_Stok_Paket::QuotationLines || mode > TFrm_Stok_Paket::OrderLines)
        return {};
    // The mode is turned into a kind by its distance from QuotationLines: that mode gives 0, the
    // next one 1. Adding or reordering modes therefore needs the same change in LineTarget's
    // kinds.
    return LineTarget::of(LineTarget::Kind(mode - TFrm_Stok_Paket::QuotationLines));
}

} // namespace

// The mode belongs to the window, not to the class, so it is passed in and later changes to
// Closed.
TFrm_Stok_Paket::TFrm_Stok_Paket(QWidget *parent, int mode)
    : QDialog(parent), m_mode(mode), m_paket(Frm_DataModule->Tbl_Stok_Paket),
      m_detay(Frm_DataModule->Tbl_Stok_Paket_Detay)
{
    setObjectName(u"TFrm_Stok_Paket"_s);
    setWindowTitle(u"Stok Paket Bilgileri"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    ui::keepWindowSize(this, u"TFrm_Stok_Paket"_s, {900, 520});

    // Packages
    m_paketGrid = new ui::DataGrid(this);
    m_paketGrid->setObjectName(u"Stok_Paket"_s);
    m_paketGrid->setColumns({column(u"STOK_PAKET_ADI"_s, u"Stok Paket Adı"_s, 220)});
    m_paketGrid->setDataset(m_paket);
    auto *paketEkleBtn = new QPushButton(u"Paket Ekle"_s, this);
    auto *paketSilBtn = new QPushButton(u"Paket Sil"_s, this);
    auto *left = new QVBoxLayout;
    left->addWidget(m_paketGrid, 1);
    auto *leftButtons = new QHBoxLayout;
    leftButtons->addWidget(paketEkleBtn);
    leftButtons->addWidget(paketSilBtn);
    left->addLayout(leftButtons);

    // Lines of the focused package
    m_detayGrid = new ui::DataGrid(this);
    m_detayGrid->setObjectName(u"Stok_Paket_Detay"_s);
    // Picked by name, stored and shown by the product's ID.
    ui::DataGrid::Column urun = column(u"STOK_KART_ID"_s, u"Ürün/Hizmet Adı"_s, 260);
    urun.pickList = {Frm_DataModule->Tbl_Lkp_Stok, u"ID"_s, {u"STOK_ADI"_s}};
    // The stored value is a number, but the cell shows a name, so it is aligned like text.
    urun.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    ui::DataGrid::Column miktar = column(u"MIKTAR"_s, u"Miktar"_s, 90);
    // Four decimals, with a second section for negative amounts. A null quantity converts to 0 and
    // is shown as such.
    miktar.format = [](const QVariant &v) { return formatNumber(v.toDouble(), u",0.0000;-,0.0000"_s); };
    ui::DataGrid::Column fiyat = column(u"BIRIM_FIYAT"_s, u"Fiyat"_s, 100);
    fiyat.format = ui::unitPriceFormat();
    ui::DataGrid::Column doviz = column(u"FIYAT_DOVIZ"_s, QString(), 60);
    // The currency code is both the stored key and the text shown.
    doviz.pickList = {Frm_DataModule->Tbl_Doviz_Lkp, u"KOD"_s, {u"KOD"_s}};
    m_detayGrid->setColumns({urun, miktar, column(u"BIRIM"_s, u"Birim"_s, 70), fiyat, doviz});
    m_detayGrid->setDataset(m_detay);
    auto *satirEkleBtn = new QPushButton(u"Paket Satır Ekle"_s, this);
    auto *satirSilBtn = new QPushButton(u"Paket Satır Sil"_s, this);
    auto *right = new QVBoxLayout;
    right->addWidget(m_detayGrid, 1);
    auto *rightButtons = new QHBoxLayout;
    rightButtons->addWidget(satirEkleBtn);
    rightButtons->addWidget(satirSilBtn);
    right->addLayout(rightButtons);


    // Picking controls, shown in the picker modes only.
    m_pickBar = new QWidget(this);
    m_sec = new QPushButton(u"<< Stok Paket Seç"_s, m_pickBar);
    m_miktar = new QDoubleSpinBox(m_pickBar);
    m_miktar->setObjectName(u"Miktar"_s);
    // Counts the characters after the first point of the edit format: "0.00" gives 2, and a format
    // without a point gives 0. Anything else written after the point would be counted as decimals
    // too.
    m_miktar->setDecimals(Frm_DataModule->styles.quantity.editFormat.section(u'.', 1).size());
    // The spin box would otherwise stop at its default limits of 0 and 99.99. Negative factors are
    // accepted.
    m_miktar->setRange(-1e12, 1e12);
    m_miktar->setValue(1);
    auto *pickLayout = new QHBoxLayout(m_pickBar);
    pickLayout->setContentsMargins(0, 0, 0, 0);
    pickLayout->addWidget(m_sec);
    pickLayout->addWidget(new QLabel(u"Miktar :"_s, m_pickBar));
    pickLayout->addWidget(m_miktar);
    // Hidden here and decided in showEvent, according to the mode.
    m_pickBar->hide();

    auto *cancel = new QPushButton(u"Vazgeç"_s, this);
    auto *save = new QPushButton(u"Kaydet"_s, this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_pickBar);
    bottom->addStretch();
    bottom->addWidget(cancel);
    bottom->addWidget(save);

    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(paketEkleBtn, &QPushButton::clicked, this, &TFrm_Stok_Paket::paketEkle);
    connect(paketSilBtn, &QPushButton::clicked, this, &TFrm_Stok_Paket::paketSil);
    connect(satirEkleBtn, &QPushButton::clicked, this, &TFrm_Stok_Paket::paketSatirEkle);
    connect(satirSilBtn, &QPushButton::clicked, this, &TFrm_Stok_Paket::paketSatirSil);
    connect(save, &QPushButton::clicked, this, &TFrm_Stok_Paket::kaydet);
    connect(cancel, &QPushButton::clicked, this, &TFrm_Stok_Paket::vazgec);
    connect(m_sec, &QPushButton::clicked, this, &TFrm_Stok_Paket::sec);
    // Activating a line picks the whole package, not just that line; in maintenance it does
    // nothing here.
    connect(m_detayGrid, &ui::DataGrid::rowActivated, this, [this] {
        if (isPicker())
            sec();
    });

    // Packages open before their lines, which follow the focused package. Datasets already active
    // are left as they are.
    Application::guarded([&] {
        for (Dataset *d : {m_paket, m_detay, Frm_DataModule->Tbl_Lkp_Stok, Frm_DataModule->Tbl_Doviz_Lkp})
            if (!d->isActive())
                d->open();
    });
    attachEditors();
}

TFrm_Stok_Paket::~TFrm_Stok_Paket()
{
    // Cleans up when the window is destroyed without done() having run.
    if (m_mode != Closed)
        closeDatasets();
}

void TFrm_Stok_Paket::open(QWidget *parent)
{
    TFrm_Stok_Paket w(parent, Maintenance);
    ui::ModalOpener::exec(&w);
}

void TFrm_Stok_Paket::attachEditors()
{
    // The line grid's own cell editor gives both pick-list columns their drop-downs.
    auto *editor = qobject_cast<QStyledItemDelegate *>(m_detayGrid->view()->itemDelegate());
    // One delegate serves both columns, so the two pointers are equal. They are null if the view's
    // delegate is not a QStyledItemDelegate.
    m_productEditor = editor;
    m_currencyEditor = editor;
}

void TFrm_Stok_Paket::showEvent(QShowEvent *event)
{
    m_pickBar->setVisible(isPicker());
    QDialog::showEvent(event);
}

void TFrm_Stok_Paket::postPending()
{
    // The package goes first, because its lines refer to it by ID.
    if (m_paket->isEditing())
        m_paket->post();
    if (m_detay->isEditing())
        m_detay->post();
}

void TFrm_Stok_Paket::paketEkle()
{
    const bool ok = Application::guarded([&] {
        postPending();
        m_paket->last();
        m_paket->append();
        // Posted while still unnamed, so that the package exists and can take lines; the name cell
        // is then opened for typing.
        m_paket->post();
    });
    if (ok)
        ui::editCell(m_paketGrid, u"STOK_PAKET_ADI"_s);
}

void TFrm_Stok_Paket::paketSatirEkle()
{
    // A line needs a package ID, so without a package the user is sent to create one first.
    if (!m_paket->isActive() || m_paket->isEmpty()) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Öncelikle Stok Paket Tanımı Yapınız !"_s,
                                        ui::Icon::Information);
        return;
    }
    const bool ok = Application::guarded([&] {
        postPending();
        // Read after postPending, when the package row has been stored, and before the line
        // dataset moves.
        const QVariant paketId = m_paket->value(u"ID"_s);
        m_detay->last();
        m_detay->append();
        // Ties the line to its package; the product is chosen afterwards in the cell that opens
        // for editing.
        m_detay->setValue(u"STOK_PAKET_ID"_s, paketId);
        m_detay->post();
    });
    if (ok)
        ui::editCell(m_detayGrid, u"STOK_KART_ID"_s);
}

void TFrm_Stok_Paket::paketSatirSil()
{
    if (ui::nothingToDelete(this, m_detay) || !ui::confirmDelete(this))
        return;
    Application::guarded([&] {
        // Pending changes are dropped rather than posted, as the line is about to go.
        if (m_detay->isEditing())
            m_detay->cancel();
        m_detay->remove();
        m_detay->requery();
    });
}

void TFrm_Stok_Paket::paketSil()
{
    if (ui::nothingToDelete(this, m_paket) || !ui::confirmDelete(this))
        return;
    Application::guarded([&] {
        // Line edits are dropped since the lines are deleted, while a pending package is posted so
        // that a stored row is there to remove.
        if (m_detay->isEditing())
            m_detay->cancel();
        if (m_paket->isEditing())
            m_paket->post();
        // The lines go first: nothing in the database removes them with their package.
        while (!m_detay->isEmpty()) {
            // Takes the first line until none is left, which avoids keeping an index that shifts
            // with each removal. An error leaves the loop through guarded, and the package then
            // stays.
            m_detay->first();
            m_detay->remove();
        }
        m_paket->remove();
        m_paket->requery();
    });
}

// Pending edits are posted before the commit, otherwise the last typed cell would be missing from
// it. If either step fails, the window stays open with the edits.
void TFrm_Stok_Paket::kaydet()
{
    const bool ok = Application::guarded([&] {
        postPending();
        Frm_DataModule->IBTransaction1.commitRetaining();
    });
    if (ok)
        QDialog::accept();
}

void TFrm_Stok_Paket::vazgec()
{
    Application::guarded([&] {
        // Open edits are cancelled first, as they are not yet in the transaction; the rollback
        // then undoes what was posted since the last commit.
        if (m_paket->isEditing())
            m_paket->cancel();
        if (m_detay->isEditing())
            m_detay->cancel();
        Frm_DataModule->IBTransaction1.rollbackRetaining();
    });
    // The base class is named because the override of reject() calls vazgec(), and the two would
    // otherwise call each other without end.
    QDialog::reject();
}

void TFrm_Stok_Paket::reject()
{
    vazgec();
}

void TFrm_Stok_Paket::done(int result)
{
    // Runs for accept and reject alike, before the dialog finishes.
    closeDatasets();
    QDialog::done(result);
}

void TFrm_Stok_Paket::closeDatasets()
{
    Application::guarded([&] {
        // Drops what is still pending. kaydet and a completed pick have posted their edits by now,
        // so nothing of theirs is lost.
        if (m_detay->isEditing())
            m_detay->cancel();
        if (m_paket->isEditing())
            m_paket->cancel();
        Frm_DataModule->Tbl_Lkp_Stok->close();
        // Lines close before the packages they depend on. The currency lookup is not closed here.
        m_detay->close();
        m_paket->close();
    });
    m_paketGrid->clearFilter();
    m_detayGrid->clearFilter();
    // Set last, as the mark by which the destructor knows that the cleanup has run.
    m_mode = Closed;
}

// Closes the window if the lines were appended; after an error it stays open. An empty package
// appends nothing and still closes it.
void TFrm_Stok_Paket::sec()
{
    if (!isPicker())
        return;
    const double quantity = m_miktar->value();
    if (Application::guarded([&] { appendLines(quantity); }))
        QDialog::accept();
}

void TFrm_Stok_Paket::appendLines(double quantity)
{
    // Needs a picker mode, which sec() checks; otherwise the target would be empty.
    const LineTarget t = targetOf(m_mode);
    // A cell still being edited is posted first, so that its new value is part of what gets
    // copied.
    postPending();
    if (m_detay->isEmpty())
        return;
    struct PackageLine
    {
        QVariant product, quantity, unit, price, currency;
    };
    // The values are copied out before the target is touched, so the second loop does not depend
    // on the state of the package's dataset.
    QList<PackageLine> picked;
    for (int r = 0; r < m_detay->rowCount(); ++r) {
        const auto v = [&](const QString &f) { return m_detay->valueAt(r, m_detay->fieldIndex(f)); };
        picked.append(
            {v(u"STOK_KART_ID"_s), v(u"MIKTAR"_s), v(u"BIRIM"_s), v(u"BIRIM_FIYAT"_s), v(u"FIYAT_DOVIZ"_s)});
    }
    // Each line is added as by hand, so the database fills in the product and computes
    // the amounts and totals; then the package's own unit, price and currency replace
    // the product's, and the line is computed again with them.
    for (const PackageLine &l : std::as_const(picked)) {
        // The entered factor multiplies the package's own quantity: 3 packages with a line of 2
        // add 6, and a factor of -1 adds -2. The steps below count on the new line being the
        // current row of the target.
        t.appendProduct(l.product, quantity * l.quantity.toDouble());
        Dataset *lines = t.lines;
        lines->edit();
        lines->setValue(u"BIRIM"_s, l.unit);
        // Currency and price are written where the target has a place for them; for other targets
        // the values from appendProduct stay.
        if (t.lineCurrency)
            lines->setValue(u"PARA_BIRIMI"_s, l.currency);
        if (!t.priceField.isEmpty())
            lines->setValue(t.priceField, l.price);
        // This second post stores the package's values over the product's, so it has to come after
        // all of them are set.
        lines->post();
    }
}

} // namespace kv
