/*
 * Shows the lines of the current order that still wait for delivery beside the deliveries already
 * recorded, and turns the former into the latter. The waiting lines come from a read-only dataset
 * of the page's own, while the deliveries are the data module's shared dataset, so every change is
 * written there. The order must be current in Tbl_Siparis before reread() opens both. Each
 * delivering or cancelling command ends in rereadAll(), which brings the waiting quantities, the
 * order's lines and the order itself up to date. While such a command runs, m_writing keeps its
 * own posts from starting further rereads.
 */
#include "documents/DeliveryPage.h"

#include "data/Dataset.h"
#include "data/datamodul.h"
#include "documents/Sevkiyat_Detay.h"
#include "runtime/Application.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
TFrm_DataModule *dm() { return Frm_DataModule; }

// The formatter looks the style up at each call, so it follows the module's current setting. A
// null quantity converts to 0 and is shown as zero.
std::function<QString(const QVariant &)> quantity()
{
    return [](const QVariant &v) { return dm()->styles.quantity.display(v.toDouble()); };
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(u"font-weight: bold; color: #1f4e8c;"_s);
    return l;
}
} // namespace

DeliveryPage::DeliveryPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"Sipariş Teslimat"_s);
    m_open = new Dataset(u"Tbl_Teslimat"_s, this);
    // On the module's own transaction, the query also sees deliveries that are posted but not yet
    // committed.
    m_open->setConnection(&dm()->IBDatabase, &dm()->IBTransaction);
    m_open->setSelectSql(u"SELECT * FROM SIPARIS_SATIR WHERE Siparis_ID=:ID and (statu=1) ORDER BY SIRA"_s);
    m_open->setReadOnly(true);

    m_openGrid = new ui::DataGrid(this);
    m_openGrid->setObjectName(u"TESLİM EDİLECEK ÜRÜNLER"_s);
    m_openGrid->setDataset(m_open);
    m_openGrid->setColumns({{.field = u"STOK_ADI"_s, .caption = u"Ürün / Hizmet Adı"_s, .width = 220},
                            {.field = u"BEKLEYEN_MIKTAR"_s, .caption = u"Bekleyen Miktar"_s, .width = 100,
                             .format = quantity()}});
    m_deliveryGrid = new ui::DataGrid(this);
    m_deliveryGrid->setObjectName(u"TESLİM EDİLEN ÜRÜNLER"_s);
    m_deliveryGrid->setDataset(dm()->Tbl_Siparis_Teslimat);
    setDeliveryColumns(true);
    for (ui::DataGrid *g : {m_openGrid, m_deliveryGrid}) {
        g->setFilterRowEnabled(false);
        g->setGroupingEnabled(false);
    }
    // A changed quantity is posted by the grid; the database recomputes the line.
    connect(dm()->Tbl_Siparis_Teslimat, &Dataset::posted, this, [this] {
        // Every post marks the page unsaved, including its own, and only the reread depends on
        // m_writing. The reread is queued because requerying here would replace the rows while the
        // dataset is still inside its post.
        m_unsaved = true;
        if (!m_writing && isVisible())
            QMetaObject::invokeMethod(this, [this] { Application::guarded([this] { rereadAll(); }); },
                                      Qt::QueuedConnection);
    });

    const auto command = [this](const QString &caption, void (DeliveryPage::*slot)(), bool changing) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        b->setMinimumHeight(48);
        connect(b, &QPushButton::clicked, this, slot);
        // Only buttons that write are collected for setReadOnly(), so the detail button stays
        // usable on a read-only order.
        if (changing)
            m_changing << b;
        return b;
    };
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command(u"Seçili Ürünü\r\nTeslim Et"_s, &DeliveryPage::seciliTeslimEt, true));
    buttons->addWidget(command(u"Tüm Ürünleri\r\nTeslim Et"_s, &DeliveryPage::tumunuTeslimEt, true));
    buttons->addSpacing(12);
    buttons->addWidget(command(u"Seçili Ürünü\r\nİptal Et"_s, &DeliveryPage::seciliIptal, true));
    buttons->addWidget(command(u"Tüm Ürünleri\r\nİptal Et"_s, &DeliveryPage::tumunuIptal, true));
    buttons->addSpacing(12);
    buttons->addWidget(command(u"Seçili\r\nTeslimat\r\nDetay"_s, &DeliveryPage::teslimatDetay, false));
    buttons->addStretch();

    auto *g = new QGridLayout(this);
    g->addWidget(heading(u"TESLİM EDİLECEK ÜRÜNLER"_s, this), 0, 0);
    g->addWidget(heading(u"TESLİM EDİLEN ÜRÜNLER"_s, this), 0, 2);
    g->addWidget(m_openGrid, 1, 0);
    g->addLayout(buttons, 1, 1);
    g->addWidget(m_deliveryGrid, 1, 2);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(2, 1);
}

// Whether the quantity can be edited is part of the column definition, so switching it means
// setting all the columns again.
void DeliveryPage::setDeliveryColumns(bool editable)
{
    m_deliveryGrid->setColumns(
        {{.field = u"STOK_ADI"_s, .caption = u"Ürün / Hizmet Adı"_s, .width = 200},
         {.field = u"MIKTAR"_s, .caption = u"Teslim Miktarı"_s, .width = 90, .format = quantity(), .editable = editable},
         {.field = u"TARIH"_s, .caption = u"Tarih"_s, .width = 80,
          .format = [](const QVariant &v) { return v.toDate().toString(u"dd.MM.yyyy"_s); }},
         {.field = u"EVRAK_NO"_s, .caption = u"Evrak No"_s, .width = 80}});
}

void DeliveryPage::setReadOnly(bool on)
{
    for (QPushButton *b : std::as_const(m_changing))
        b->setEnabled(!on);
    setDeliveryColumns(!on);
}

void DeliveryPage::reread()
{
    Application::guarded([this] {
        // The waiting lines are reopened each time because the order ID is a parameter of their
        // query. A delivery dataset that is already open is left as it is.
        m_open->close();
        m_open->setParam(u"ID"_s, dm()->Tbl_Siparis->value(u"ID"_s));
        m_open->open();
        Dataset *d = dm()->Tbl_Siparis_Teslimat;
        if (!d->isActive())
            d->open();
    });
}

// Closes the page's own dataset only; the deliveries belong to the data module.
void DeliveryPage::close() { m_open->close(); }

void DeliveryPage::rereadAll()
{
    Dataset *d = dm()->Tbl_Siparis_Teslimat;
    // The row is remembered by ID, since its position can change with the requery. Without a
    // current row the value is null and no row is looked for.
    const QVariant current = d->currentRow() >= 0 ? d->value(u"ID"_s) : QVariant();
    d->requery();
    if (!current.isNull())
        d->locate(u"ID"_s, current);
    m_open->close();
    m_open->setParam(u"ID"_s, dm()->Tbl_Siparis->value(u"ID"_s));
    m_open->open();
    dm()->Tbl_Siparis_Satir->requery();
    dm()->Tbl_Siparis->refreshRow();
    Q_EMIT changed();
}

void DeliveryPage::deliver(bool all)
{
    Dataset *d = dm()->Tbl_Siparis_Teslimat;
    QList<int> rows;
    if (all) {
        for (int r = 0; r < m_open->rowCount(); ++r)
            rows << r;
    } else if (ui::DataGrid::selectShownRow(m_open)) {
        rows << m_open->currentRow();
    }
    // Only what still waits is delivered, each line its whole waiting quantity.
    const int waitCol = m_open->fieldIndex(u"BEKLEYEN_MIKTAR"_s);
    // With 5, 0 and -2 waiting, only the first line stays. A null quantity reads as 0 and is
    // dropped too.
    rows.removeIf([&](int r) { return m_open->valueAt(r, waitCol).toDouble() <= 0; });
    if (rows.isEmpty())
        return;
    // The window is shown once, and its date, document number and transport details go onto each
    // new delivery. Nothing has been written yet if it is cancelled.
    TFrm_Sevkiyat_Detay window(TFrm_Sevkiyat_Detay::NewDelivery, this);
    if (ui::ModalOpener::exec(&window) != QDialog::Accepted)
        return;
    const TFrm_Sevkiyat_Detay::Details in = window.details();
    const QScopedValueRollback<bool> writing(m_writing, true);
    Application::guarded([&] {
        // An edit still open in the delivery grid is posted before the new rows are appended.
        if (d->isEditing())
            d->post();
        // Reads by row number without moving the current row. The numbers collected above hold
        // through the loop because m_open is reopened only by rereadAll() at its end.
        const auto at = [&](int r, const char *f) { return m_open->valueAt(r, m_open->fieldIndex(QLatin1StringView(f))); };
        for (int r : std::as_const(rows)) {
            d->append();
            d->setValue(u"SIPARIS_SATIR_ID"_s, at(r, "ID"));
            d->setValue(u"SIPARIS_ID"_s, at(r, "SIPARIS_ID"));
            // A line with 4 still waiting gets a delivery of 4; a smaller amount is entered
            // afterwards in the delivery grid.
            d->setValue(u"MIKTAR"_s, at(r, "BEKLEYEN_MIKTAR"));
            d->setValue(u"STOK_KART_ID"_s, at(r, "STOK_KART_ID"));
            d->setValue(u"STOK_KODU"_s, at(r, "STOK_KODU"));
            d->setValue(u"STOK_ADI"_s, at(r, "STOK_ADI"));
            // A date or time left without a valid value is stored as null.
            d->setValue(u"TARIH"_s, in.date.isValid() ? QVariant(in.date) : QVariant());
            d->setValue(u"EVRAK_NO"_s, in.evrakNo);
            d->setValue(u"SAAT"_s, in.time.isValid() ? QVariant(in.time) : QVariant());
            d->setValue(u"TEL"_s, in.tel);
            d->setValue(u"PLAKA"_s, in.plaka);
            d->setValue(u"SOFOR_ADI"_s, in.soforAdi);
            d->setValue(u"NAKLIYE_FIRMASI"_s, in.nakliyeFirmasi);
            d->post();
        }
        rereadAll();
    });
}

void DeliveryPage::seciliTeslimEt() { deliver(false); }
void DeliveryPage::tumunuTeslimEt() { deliver(true); }

void DeliveryPage::seciliIptal()
{
    Dataset *d = dm()->Tbl_Siparis_Teslimat;
    auto &dialogs = ui::Dialogs::instance();
    if (!ui::DataGrid::selectShownRow(d)) {
        dialogs.message(this, u"Bilgi"_s, u"Silinecek kayıt bulunamadı."_s, ui::Icon::Information);
        return;
    }
    if (!dialogs.question(this, u"Dikkat"_s, u"Kaydı silmek istiyor musunuz?"_s, ui::Icon::Warning))
        return;
    const QScopedValueRollback<bool> writing(m_writing, true);
    Application::guarded([&] {
        d->remove();
        // Set by hand, as the handler in the constructor listens to posts and this is a removal.
        m_unsaved = true;
        rereadAll();
    });
}

void DeliveryPage::tumunuIptal()
{
    Dataset *d = dm()->Tbl_Siparis_Teslimat;
    auto &dialogs = ui::Dialogs::instance();
    if (!d->isActive() || d->isEmpty()) {
        dialogs.message(this, u"Bilgi"_s, u"Silinecek kayıt bulunamadı."_s, ui::Icon::Information);
        return;
    }
    if (!dialogs.question(this, u"Dikkat"_s, u"Tümünü silmek istiyor musunuz?"_s, ui::Icon::Warning))
        return;
    const QScopedValueRollback<bool> writing(m_writing, true);
    Application::guarded([&] {
        // Rows are taken from the front until none is left, since each removal shifts the ones
        // behind it. The unsaved mark is set after every removal, so it already stands if a later
        // one fails.
        while (!d->isEmpty()) {
            d->first();
            d->remove();
            m_unsaved = true;
        }
        rereadAll();
    });
}

void DeliveryPage::teslimatDetay()
{
    if (!ui::DataGrid::selectShownRow(dm()->Tbl_Siparis_Teslimat))
        return;
    // Posts made while the detail window is open still mark the page unsaved, but they do not
    // requery the dataset under the window.
    const QScopedValueRollback<bool> writing(m_writing, true);
    TFrm_Sevkiyat_Detay window(TFrm_Sevkiyat_Detay::Detail, this);
    ui::ModalOpener::exec(&window);
    Application::guarded([] {
        Dataset *d = dm()->Tbl_Siparis_Teslimat;
        // An edit the window leaves open is dropped, so that a later command, such as deliver(),
        // cannot post it.
        if (d->isEditing())
            d->cancel();
    });
}

} // namespace kv
