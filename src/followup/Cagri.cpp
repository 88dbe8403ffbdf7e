/*
 * Builds the editor for one call record on top of FollowUpEditor, with a second tab for the
 * products discussed. The form and the handlers work directly on the data module's datasets
 * Tbl_Cagri and Tbl_Cagri_Urun. The handlers that open another window or add a row commit the
 * binder first, so input still in a field reaches the call before anything else runs. The two
 * windows that add products write to the database themselves, so the product rows are read again
 * after them.
 */
#include "followup/Cagri.h"

#include "data/Clock.h"
#include "data/datamodul.h"
#include "documents/TypeList.h"
#include "followup/Randevu.h"
#include "masterdata/stok_paket.h"
#include "masterdata/stok_sec.h"
#include "runtime/Application.h"
#include "ui/Commands.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/GridEditing.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Read at each use, not cached. The constructor's initializer list already dereferences it, so the
// data module has to exist before an editor is created.
TFrm_DataModule *dm() { return Frm_DataModule; }

} // namespace

TFrm_Cagri::TFrm_Cagri(QWidget *parent)
    : FollowUpEditor({.table = u"CAGRI"_s,
                      .noun = u"Görüşme"_s,
                      .details = {dm()->Tbl_Cagri_Urun},
                      .firstField = u"TARIH"_s,
                      .defaults =
                          [](Dataset *ds) {
                              ds->setValue(u"TARIH"_s, Clock::today());
                              ds->setValue(u"SAAT"_s, Clock::now());
                              ds->setValue(u"ILGILI_PERSONEL"_s, signedInUser());
                          }},
                     parent)
{
    add(Date, u"TARIH"_s, u"Çağrı Tarihi :"_s);
    add(Time, u"SAAT"_s, u"Saat :"_s);
    addCustomer(u"Müşteri Adı/Ünvanı :"_s, true);
    add(Text, u"ILGILI_KISI"_s, u"Görüşülen Kişi :"_s);
    add(Text, u"TELEFON"_s, u"Telefon :"_s);
    add(User, u"ILGILI_PERSONEL"_s, u"İlgili Personel :"_s);
    addDefinition(u"GORUSME_SEKLI"_s, u"Görüşme Şekli"_s, dm()->Tbl_Gorusme_Sekli);
    addDefinition(u"GORUSME_DUZEYI"_s, u"Görüşme Düzeyi"_s, dm()->Tbl_Gorusme_Duzeyi);
    add(Text, u"KONU"_s, u"Görüşme Konu :"_s);
    // The list's query panel offers the same two texts for this column, in callListSpec, so a
    // change of wording belongs in both places.
    add(Choice, u"CAGRI_TURU"_s, u" Çağrı Türü "_s, 1, {QString(), u"Gelen Çağrı"_s, u"Giden Çağrı"_s});
    add(Choice, u"GORUSME_TURU"_s, u" Görüşme Türü "_s, 1, {QString(), u"İş"_s, u"Özel"_s});
    add(Check, u"ACIL"_s, u"Acil"_s, 1);
    add(Date, u"UYARI_TARIHI"_s, u"Uyarı Tarihi :"_s, 1);
    add(Memo, u"ACIKLAMA"_s, u"Görüşme Notu :"_s, 1);
    // satirEkle brings this page to the front by its index, 1, so a page inserted before it would
    // need a change there too.
    tabs()->insertTab(1, productsPage(), u"Görüşülen Ürünler"_s);

    connect(addCommand(u"Randevu Ekle"_s), &QPushButton::clicked, this, &TFrm_Cagri::randevuEkle);
    ui::keepWindowSize(this, u"TFrm_Cagri"_s, {900, 560});
}

// Puts the drop-down and its "..." button on the first tab as one captioned row. The column name
// serves three ends: the bound field, the object names of both controls and the name of the window
// behind the button.
void TFrm_Cagri::addDefinition(const QString &column, const QString &caption, Dataset *rows)
{
    // The result is not looked at: the row is built even when the names can't be opened.
    Application::guarded([&] { useLookup(rows); });
    QWidget *page = tabs()->widget(0);
    auto *c = new QComboBox(page);
    c->setObjectName(column);
    // The text itself is stored, not the row's ID.
    binder()->bindLookup(c, column, rows, u"ACIKLAMA"_s, u"ACIKLAMA"_s);
    watchEnter(c);
    // addRow takes a single widget, so this one holds both controls. The drop-down gets all the
    // width that the button, at most 32 pixels wide, leaves.
    auto *row = new QWidget(page);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(c, 1);
    auto *more = new QPushButton(u"..."_s, row);
    more->setObjectName(column + u"/..."_s);
    // Push buttons in a dialog are auto-default, and Enter in a field could otherwise press this
    // one.
    more->setAutoDefault(false);
    more->setMaximumWidth(32);
    // GORUSME_SEKLI: the window TFrm_Gorusme_Sekli, in the rows' own transaction.
    QStringList words = column.split(u'_');
    // The words are changed in place through the reference. GORUSME_DUZEYI splits into GORUSME and
    // DUZEYI, each goes through stem, and prefix and underscore make TFrm_Gorusme_Duzeyi of them.
    for (QString &w : words)
        w = stem(w);
    const QString name = u"TFrm_"_s + words.join(u'_');
    // The captures are copies because the click comes long after this function has returned, when
    // its reference parameters may no longer be valid.
    connect(more, &QPushButton::clicked, this, [this, rows, caption, name] {
        binder()->commit();
        TypeListWindow w(rows, {name, caption, u"ACIKLAMA"_s, u"Kayıt Ekle"_s, u"Kayıt Sil"_s, false}, this);
        ui::ModalOpener::exec(&w);
    });
    l->addWidget(more);
    addRow(caption + u" :"_s, row);
}

QWidget *TFrm_Cagri::productsPage()
{
    auto *page = new QWidget(this);
    auto *buttons = new QHBoxLayout;
    // The order here is the order of the buttons. The first entry spells out std::pair because it
    // alone fixes the element type; the braced entries after it convert to that type.
    for (const auto &[caption, slot] : {std::pair{u"Listeden Ekle"_s, &TFrm_Cagri::listedenEkle},
                                        {u"Satır Ekle"_s, &TFrm_Cagri::satirEkle},
                                        {u"Stok Paket Ekle"_s, &TFrm_Cagri::stokPaketEkle},
                                        {u"Satır Sil"_s, &TFrm_Cagri::satirSil}})
        ui::addCommand(this, buttons, caption, slot);
    buttons->addStretch();

    m_products = new ui::DataGrid(page);
    m_products->setObjectName(u"Cagri_Urun"_s);
    // The rows stay in ID order, edited in place.
    m_products->setSortingEnabled(false);
    // A filter or a grouping could hide the row that satirEkle has just appended and is about to
    // open for typing.
    m_products->setFilterRowEnabled(false);
    m_products->setGroupingEnabled(false);
    m_products->setDataset(dm()->Tbl_Cagri_Urun);
    // STOK_ADI has to stay among the columns and editable, since satirEkle opens that cell on a
    // new row.
    m_products->setColumns({
        {.field = u"STOK_ADI"_s, .caption = u"Ürün / Hizmet Adı"_s, .width = 260, .band = ui::GridBand::Left,
         .editable = true},
        {.field = u"STOK_KODU"_s, .caption = u"Kodu"_s, .width = 110, .editable = true},
        {.field = u"BIRIM"_s, .caption = u"Birim"_s, .width = 70, .editable = true},
        {.field = u"NOTLAR"_s, .caption = u"Notlar"_s, .width = 260, .editable = true, .popupHeight = 300},
        {.field = u"MIKTAR"_s, .caption = u"Miktar"_s, .width = 90, .band = ui::GridBand::Right,
         .format = ui::DataGrid::numberFormat(dm()->styles.quantity), .editable = true},
    });

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(m_products, 1);
    return page;
}

void TFrm_Cagri::edited(const QString &column)
{
    // A chosen customer is stored at once (not committed) and read again.
    if (column != u"CARI_KART_ID"_s)
        return;
    // The post comes first so that the row read back already carries the new customer. A row that
    // isn't being edited is just read again.
    Application::guarded([] {
        Dataset *ds = dm()->Tbl_Cagri;
        if (ds->isEditing())
            ds->post();
        ds->refreshRow();
    });
}

// Common end of the two commands that add products through another window. A row still being
// edited is posted before the requery, which would otherwise lose the change.
void TFrm_Cagri::rereadProducts()
{
    Application::guarded([] {
        Dataset *products = dm()->Tbl_Cagri_Urun;
        if (products->isEditing())
            products->post();
        products->requery();
    });
}

void TFrm_Cagri::listedenEkle()
{
    binder()->commit();
    // The product lists the selector shows may be the main window's as well: only those
    // opened here close with the editor.
    if (!Application::guarded([&] {
            // Both lists are opened under one guard: if either fails, the selector isn't shown at
            // all.
            useLookup(dm()->Tbl_Stok_Grup_Liste);
            useLookup(dm()->Tbl_Stok_Liste);
        }))
        return;
    // The target is static, not a property of one selector, so it is set on each use and before
    // the selector is constructed.
    TFrm_Stok_Sec::setTarget(TFrm_Stok_Sec::CagriUrun);
    TFrm_Stok_Sec selector(this);
    ui::ModalOpener::exec(&selector);
    // Done however the selector was closed, since it may have added rows by then.
    rereadProducts();
}

void TFrm_Cagri::satirEkle()
{
    binder()->commit();
    const bool ok = Application::guarded([] {
        Dataset *products = dm()->Tbl_Cagri_Urun;
        // The order matters: a pending edit is posted before the cursor moves, the new row goes
        // after the last one and gets the call's ID before it is posted. An already stored row is
        // then what the user types into.
        if (products->isEditing())
            products->post();
        products->last();
        products->append();
        products->setValue(u"CAGRI_ID"_s, dm()->Tbl_Cagri->value(u"ID"_s));
        products->post();
    });
    // After a failure there may be no new row, and the cell opened would belong to an existing
    // product. The page is shown before its cell is edited.
    if (ok) {
        tabs()->setCurrentIndex(1);
        ui::editCell(m_products, u"STOK_ADI"_s);
    }
}

void TFrm_Cagri::stokPaketEkle()
{
    binder()->commit();
    {
        // The block destroys the package window before the products are read again, so its cleanup
        // is over by then.
        TFrm_Stok_Paket packages(this, TFrm_Stok_Paket::CallProducts);
        ui::ModalOpener::exec(&packages);
    }
    rereadProducts();
}

void TFrm_Cagri::satirSil()
{
    Dataset *products = dm()->Tbl_Cagri_Urun;
    // The question is asked only when there is a row to delete, because the first test ends the
    // condition.
    if (ui::nothingToDelete(this, products) || !ui::confirmDelete(this, u"Bu satırı silmek istiyor musunuz?"_s))
        return;
    Application::guarded([&] {
        // The row is about to go, so its pending changes are dropped; posting them could fail on a
        // half-typed value and stop the delete.
        if (products->isEditing())
            products->cancel();
        products->remove();
    });
}

void TFrm_Cagri::randevuEkle()
{
    binder()->commit();
    Dataset *ds = dm()->Tbl_Cagri;
    // Without a current row the value stays a null QVariant and nothing is handed over, so the
    // appointment starts without a customer. With customer 57, Start carries CARI_KART_ID = 57.
    const QVariant customer = ds->currentRow() >= 0 ? ds->value(u"CARI_KART_ID"_s) : QVariant();
    Start start;
    if (!customer.isNull())
        start.values.insert(u"CARI_KART_ID"_s, customer);
    // In the appointments' own transaction: its "Kaydet" and "Vazgeç" leave this call alone.
    run<TFrm_Randevu>(this, start);
}

} // namespace kv
