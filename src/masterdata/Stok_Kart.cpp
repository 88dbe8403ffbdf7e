/*
 * Edits one product in a tabbed card and provides the list commands that add, open, copy and
 * delete products. The static commands prepare the row in Tbl_Stok_Kart first and then run the
 * card modally on it, while deletion works directly on Tbl_Stok_Liste. Edits are posted into
 * Tr_Kart as they are made, and kaydet commits them and reopens the list; vazgec discards them.
 * The card and the commands share the data module's datasets, so the card's destructor closes what
 * the next command expects to open again.
 */
#include "masterdata/Stok_Kart.h"

#include "masterdata/ListDeletion.h"

#include "data/datamodul.h"
#include "runtime/Application.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/PictureBox.h"
#include "ui/RichTextEditor.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Set by stokEkle once its row is ready, read by showEvent, and cleared whenever a card is
// destroyed, so it does not carry over to the next one.
bool s_newProduct = false;

// Index 0 is the weight style, 1 the VAT style, and any other value the discount style. The styles
// are function-local statics, so the addresses passed to the binder stay valid after this returns.
const NumberStyle &cardStyle(int which)
{
    static const NumberStyle weight = [] {
        NumberStyle n;
        n.decimals = 4;
        n.displayFormat = n.editFormat = u",0.0000 ;-,0.0000 "_s;
        return n;
    }();
    static const NumberStyle vat = [] {
        NumberStyle n;
        n.displayFormat = n.editFormat = u",0"_s;
        return n;
    }();
    static const NumberStyle discount = [] {
        NumberStyle n;
        n.decimals = 2;
        n.displayFormat = n.editFormat = u",0.00 ;-,0.00 "_s;
        return n;
    }();
    return which == 0 ? weight : which == 1 ? vat : discount;
}

TFrm_DataModule *dm()
{
    return Frm_DataModule;
}

void openSettings()
{
    if (!dm()->Tbl_Tanimlar->isActive())
        dm()->Tbl_Tanimlar->open();
}

// The card lives on the stack, so its destructor has run, with the datasets closed and the
// new-product flag cleared, by the time this returns.
void showCard(QWidget *parent)
{
    TFrm_Stok_Kart card(parent);
    ui::ModalOpener::exec(&card);
}

bool anyRow(Dataset *ds)
{
    // The active test comes first, so a dataset that was never opened counts as having no rows.
    return ds->isActive() && !ds->isEmpty();
}

// The product the list shows as current, the list's dataset on it.
bool shownProduct(Dataset *list) { return ui::DataGrid::selectShownRow(list); }
} // namespace

TFrm_Stok_Kart::TFrm_Stok_Kart(QWidget *parent) : QDialog(parent), m_ds(Frm_DataModule->Tbl_Stok_Kart)
{
    setObjectName(u"TFrm_Stok_Kart"_s);
    setWindowTitle(u"Ürün/Hizmet Kayıt Bilgileri"_s);
    // No title-bar buttons: the card closes through "Kaydet" or "Vazgeç" only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui::keepWindowSize(this, u"TFrm_Stok_Kart"_s, {760, 640});
    // Groups and currencies are re-read before buildMain binds its combo boxes to them, and the
    // settings are opened for applyCustomFields at the end of the constructor.
    Application::guarded([&] {
        dm()->Tbl_Stok_Grup->close();
        dm()->Tbl_Stok_Grup->open();
        dm()->Tbl_Doviz_Lkp->close();
        dm()->Tbl_Doviz_Lkp->open();
        openSettings();
    });
    m_binder = new ui::FieldBinder(m_ds, this);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildMain(), u"Genel Bilgiler"_s);
    m_tabs->addTab(buildTexts(), u"Özellikler"_s);
    m_tabs->addTab(buildPictures(), u"Resimler"_s);

    auto *yeni = new QPushButton(u"Yeni Kayıt"_s, this);
    auto *save = new QPushButton(u"Kaydet"_s, this);
    auto *cancel = new QPushButton(u"Vazgeç"_s, this);
    connect(yeni, &QPushButton::clicked, this, &TFrm_Stok_Kart::yeniKayit);
    connect(save, &QPushButton::clicked, this, &TFrm_Stok_Kart::kaydet);
    connect(cancel, &QPushButton::clicked, this, &TFrm_Stok_Kart::vazgec);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(yeni);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    // Every change on the first tab is posted and re-read at once (inside Tr_Kart).
    connect(m_binder, &ui::FieldBinder::fieldEdited, this,
            [this] { Application::guarded([&] { postAndReread(); }); });
    applyCustomFields();
}

// The flag is cleared before the data module is tested, so that it is reset even when the module
// is already gone. An open edit is cancelled before the dataset is closed.
TFrm_Stok_Kart::~TFrm_Stok_Kart()
{
    s_newProduct = false;
    if (!Frm_DataModule)
        return;
    if (m_ds->isEditing())
        m_ds->cancel();
    m_ds->close();
    dm()->Tbl_Stok_Grup->close();
}

// Builds the first tab. Each editor's object name is its field name, and the text and number
// editors are also stored in m_edits under that name, which is what editor() searches. m_binder
// must exist before this runs.
QWidget *TFrm_Stok_Kart::buildMain()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    auto text = [&](const QString &caption, const QString &field) {
        auto *e = new QLineEdit(page);
        e->setObjectName(field);
        form->addRow(caption, e);
        m_binder->bindText(e, field);
        m_edits << qMakePair(field, e);
        return e;
    };
    auto number = [&](const QString &caption, const QString &field, const NumberStyle *st) {
        auto *e = new ui::NumberEdit(page);
        e->setObjectName(field);
        form->addRow(caption, e);
        m_binder->bindNumber(e, field, st);
        m_edits << qMakePair(field, static_cast<QLineEdit *>(e));
        return e;
    };
    text(u"Kodu"_s, u"STOK_KODU"_s);
    text(u"Ürün/Hizmet"_s, u"STOK_ADI"_s);
    m_group = new QComboBox(page);
    m_group->setObjectName(u"GRUP_ID"_s);
    form->addRow(u"Grubu"_s, m_group);
    m_binder->bindLookup(m_group, u"GRUP_ID"_s, dm()->Tbl_Stok_Grup, u"PR_ID"_s, u"PR_NAME"_s);
    // All six rows are created with placeholder captions; applyCustomFields later sets the
    // captions and hides the rows not in use. Field n sits at index n - 1 in both lists.
    for (int n = 1; n <= 6; ++n) {
        auto *label = new QLabel(u"Özel Alan %1"_s.arg(n), page);
        auto *e = new QLineEdit(page);
        const QString field = u"OZEL_ALAN_%1"_s.arg(n);
        e->setObjectName(field);
        form->addRow(label, e);
        m_binder->bindText(e, field);
        m_edits << qMakePair(field, e);
        m_customLabels << label;
        m_customEdits << e;
    }
    text(u"Marka"_s, u"MARKA"_s);
    text(u"Model"_s, u"MODEL"_s);
    text(u"Birim"_s, u"BIRIM"_s);
    number(u"Birim Ağırlık"_s, u"BIRIM_AGIRLIK"_s, &cardStyle(0));
    number(u"Kdv Oranı"_s, u"KDV_ORANI"_s, &cardStyle(1));
    number(u"İskonto Oranı"_s, u"ISK_ORANI"_s, &cardStyle(2));
    for (const auto &[caption, field] : QList<QPair<QString, QString>>{
             {u"Liste"_s, u"LISTE_FIYAT"_s}, {u"Alış"_s, u"ALIS_FIYAT"_s}, {u"Satış"_s, u"SATIS_FIYAT"_s}}) {
        auto *row = new QHBoxLayout;
        auto *price = new ui::NumberEdit(page);
        price->setObjectName(field);
        m_binder->bindNumber(price, field, &dm()->styles.money);
        m_edits << qMakePair(field, static_cast<QLineEdit *>(price));
        auto *currency = new QComboBox(page);
        // The currency column is named after its price column: LISTE_FIYAT gives
        // LISTE_FIYAT_DOVIZ. currencyBox() expects this full name.
        const QString dovizField = field + u"_DOVIZ"_s;
        currency->setObjectName(dovizField);
        m_binder->bindLookup(currency, dovizField, dm()->Tbl_Doviz_Lkp, u"KOD"_s, u"KOD"_s);
        m_currencies << qMakePair(dovizField, currency);
        row->addWidget(price, 1);
        row->addWidget(new QLabel(u"Fiyatı PB"_s, page));
        row->addWidget(currency);
        form->addRow(caption, row);
    }
    return page;
}

// One rich text editor serves four fields, switched by the tab strip. Its text does not pass
// through m_binder, which is why commitEditors has to commit m_rich separately.
QWidget *TFrm_Stok_Kart::buildTexts()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    m_textStrip = new QTabBar(page);
    m_textStrip->setObjectName(u"yaziSeridi"_s);
    m_rich = new ui::RichTextEditor(page);
    m_rich->bindTabs(m_textStrip, m_ds,
                     {{u"Genel Özellikler"_s, u"OZELLIKLERI"_s},
                      {u"Teknik Özellikler"_s, u"TEKNIK_OZELLIK"_s},
                      {u"Kullanım Klavuzu"_s, u"KULLANIM_KLAVUZU"_s},
                      {u"Kurulum Klavuzu"_s, u"KURULUM_KLAVUZU"_s}});
    l->addWidget(m_textStrip);
    l->addWidget(m_rich, 1);
    return page;
}

QWidget *TFrm_Stok_Kart::buildPictures()
{
    // The order must match the tabs added below, since the tab index picks the field: tab 0 shows
    // URETICI_RESIM and tab 1 RESIM.
    static const QStringList fields = {u"URETICI_RESIM"_s, u"RESIM"_s};
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    m_pictureStrip = new QTabBar(page);
    m_pictureStrip->setObjectName(u"resimSeridi"_s);
    m_pictureStrip->addTab(u"Üretici Resmi"_s);
    m_pictureStrip->addTab(u"Ürün Resmi"_s);
    m_picture = new ui::PictureBox(page);
    m_picture->setMinimumSize(320, 240);
    // The first field is bound by hand because the signal is connected only after the tabs were
    // added, so their initial selection does not reach the handler.
    m_picture->bindField(m_ds, fields[0]);
    connect(m_pictureStrip, &QTabBar::currentChanged, this, [this](int i) {
        // QTabBar reports -1 when no tab is current, so the index is checked before it is used.
        if (i >= 0 && i < fields.size())
            m_picture->bindField(m_ds, fields[i]);
    });
    l->addWidget(m_pictureStrip);
    l->addWidget(m_picture, 1);
    l->addWidget(new QLabel(
        u"Not : Resim yükleme, değiştirme ve silmek için fare ile sağ veya çift tıklayınız."_s, page));
    return page;
}

// Returns null for a field without an editor on the first tab; currency and group fields are not
// in this list.
QLineEdit *TFrm_Stok_Kart::editor(const QString &field) const
{
    for (const auto &[f, e] : m_edits)
        if (f == field)
            return e;
    return nullptr;
}

QComboBox *TFrm_Stok_Kart::currencyBox(const QString &field) const
{
    for (const auto &[f, c] : m_currencies)
        if (f == field)
            return c;
    return nullptr;
}

// Shows the custom fields that the settings row switches on, with the captions stored there.
// Without a settings row all six are hidden. It finds the form through the first custom editor, so
// buildMain must have run.
void TFrm_Stok_Kart::applyCustomFields()
{
    Dataset *t = dm()->Tbl_Tanimlar;
    const bool settings = anyRow(t);
    auto *form = qobject_cast<QFormLayout *>(m_customEdits.first()->parentWidget()->layout());
    for (int n = 1; n <= 6; ++n) {
        // Only the exact text "True" shows a field. For n = 3 the flag is OZEL_ALAN_VISIBLE_3, the
        // caption OZEL_ALAN_LABEL_3 and the editor m_customEdits[2].
        const bool shown = settings && t->value(u"OZEL_ALAN_VISIBLE_%1"_s.arg(n)).toString() == u"True"_s;
        if (shown)
            m_customLabels[n - 1]->setText(t->value(u"OZEL_ALAN_LABEL_%1"_s.arg(n)).toString());
        form->setRowVisible(m_customEdits[n - 1], shown);
    }
}

void TFrm_Stok_Kart::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_tabs->setCurrentIndex(0);
    // Only a card opened by stokEkle moves the list to its last row; an edited or copied product
    // leaves the list where it is.
    if (s_newProduct) {
        Dataset *list = dm()->Tbl_Stok_Liste;
        if (list->isActive())
            list->last();
    }
    if (QLineEdit *kod = editor(u"STOK_KODU"_s)) {
        kod->setFocus();
        kod->selectAll();
    }
}

void TFrm_Stok_Kart::commitEditors()
{
    m_binder->commit();
    m_rich->commit();
}

// The re-read runs even when there was nothing to post, so the editors always end up on the stored
// row. It stays inside the transaction and commits nothing.
void TFrm_Stok_Kart::postAndReread()
{
    if (m_ds->isEditing())
        m_ds->post();
    m_ds->refreshRow();
}

// Starts another product without closing the card. The current product's pending edits are posted
// first, but nothing is committed here, so both rows still wait for kaydet or vazgec. The settings
// must be open before the default VAT rate is read from them.
void TFrm_Stok_Kart::yeniKayit()
{
    Application::guarded([&] {
        m_tabs->setCurrentIndex(0);
        commitEditors();
        if (m_ds->isEditing())
            m_ds->post();
        m_ds->append();
        m_ds->post();
        openSettings();
        // Unlike "Stok Ekle" the price currencies stay empty.
        m_ds->edit();
        m_ds->setValue(u"KDV_ORANI"_s, dm()->Tbl_Tanimlar->value(u"KDV_ORANI"_s));
        m_ds->post();
        // The values were set on the dataset and not typed, so the binder is told to reload the
        // editors.
        m_binder->refresh();
        editor(u"STOK_KODU"_s)->setFocus();
    });
}

// Saves in a fixed order: editors to dataset, post, group check, commit, then the list. Only full
// success closes the card.
bool TFrm_Stok_Kart::kaydet()
{
    // The return in the group check leaves only the lambda, which then looks like a normal finish
    // to guarded; this flag carries the refusal out to the caller.
    bool refused = false;
    const bool ok = Application::guarded([&] {
        commitEditors();
        if (m_ds->isEditing())
            m_ds->post();
        m_ds->edit();
        // A product must have a group. On refusal nothing is committed, and the user is taken to
        // the first tab with the group list dropped down. The row stays in edit state, and the
        // next attempt posts it through the isEditing test above.
        if (m_ds->value(u"GRUP_ID"_s).isNull()) {
            refused = true;
            ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Bir grup seçiniz."_s, ui::Icon::Warning);
            m_tabs->setCurrentIndex(0);
            m_group->setFocus();
            m_group->showPopup();
            return;
        }
        m_ds->post();
        // The ID is kept so that the saved product can be found again once the list has been
        // reopened.
        const QVariant id = m_ds->value(u"ID"_s);
        Frm_DataModule->Tr_Kart.commitRetaining();
        m_ds->refreshRow();
        Dataset *list = dm()->Tbl_Stok_Liste;
        // The list belongs to Tr_Liste, so it is reopened only after Tr_Kart has committed; before
        // that it could not see the new values. A closed list is left closed.
        if (list->isActive()) {
            list->close();
            list->open();
            list->locate(u"ID"_s, id);
        }
    });
    if (!ok || refused)
        return false;
    m_closing = true;
    accept();
    return true;
}

void TFrm_Stok_Kart::vazgec()
{
    Application::guarded([&] {
        m_ds->discardAndReread();
    });
    // Set even when the discard failed, so the card closes either way.
    m_closing = true;
    QDialog::reject();
}

void TFrm_Stok_Kart::reject()
{
    // Escape arrives here and is turned into a full discard. After kaydet or vazgec the flag is
    // set and a further call does nothing.
    if (!m_closing)
        vazgec();
}

// ---- product commands ----------------------------------------------------

bool TFrm_Stok_Kart::newProductFlag()
{
    return s_newProduct;
}

// Posts an empty row first, then fills in the default VAT rate and the same default currency for
// all three prices. The row is not committed, so vazgec can still remove it. If any step fails, no
// card opens and the new-product flag stays unset.
void TFrm_Stok_Kart::stokEkle(QWidget *parent)
{
    const bool ok = Application::guarded([&] {
        Dataset *ds = dm()->Tbl_Stok_Kart;
        if (!ds->isActive())
            ds->open();
        ds->append();
        ds->post();
        openSettings();
        Dataset *t = dm()->Tbl_Tanimlar;
        ds->edit();
        ds->setValue(u"KDV_ORANI"_s, t->value(u"KDV_ORANI"_s));
        const QVariant currency = t->value(u"PARA_BIRIMI"_s);
        for (const QString &f : {u"SATIS_FIYAT_DOVIZ"_s, u"ALIS_FIYAT_DOVIZ"_s, u"LISTE_FIYAT_DOVIZ"_s})
            ds->setValue(f, currency);
        ds->post();
    });
    if (!ok)
        return;
    // Set only after the row is ready and before the card runs, because showEvent reads it as the
    // card appears.
    s_newProduct = true;
    showCard(parent);
}

// The card is opened by the ID of the row the list shows, so it edits its own copy of the record
// in Tbl_Stok_Kart and not the list's row.
void TFrm_Stok_Kart::stokGuncelle(QWidget *parent)
{
    Dataset *list = dm()->Tbl_Stok_Liste;
    if (!shownProduct(list)) {
        ui::Dialogs::instance().message(parent, u"Bilgi"_s, u"Değiştirilecek kayıt bulunumadı !"_s,
                                        ui::Icon::Information);
        return;
    }
    stokKarti(parent, list->value(u"ID"_s));
}

void TFrm_Stok_Kart::stokKarti(QWidget *parent, const QVariant &stokId)
{
    const bool ok = Application::guarded([&] {
        Dataset *ds = dm()->Tbl_Stok_Kart;
        // The dataset is closed before its statement and parameter change, then opened so that it
        // holds only the requested product.
        ds->close();
        ds->setSelectSql(u"Select * from stok_karti where  ID = :ID"_s);
        ds->setParam(u"ID"_s, stokId);
        ds->open();
    });
    if (ok)
        showCard(parent);
}

// Adds the two counts: a product on 2 quotation lines and 1 order line gives 3. Both deletion
// commands treat 0 as free to delete.
int TFrm_Stok_Kart::usageCount(const QVariant &stokId)
{
    return countUses({u"select COUNT(*) KAYIT from teklif_satir where stok_kart_id=:p1"_s,
                      u"select COUNT(*) KAYIT from siparis_satir  where stok_kart_id=:p1"_s},
                     stokId);
}

// Passes usageCount as the test for each record, so bulk deletion keeps products under the same
// rule that stokSil applies to one.
void TFrm_Stok_Kart::tumunuSil(QWidget *parent, ui::DataGrid *grid)
{
    deleteAllShown(parent, grid, Frm_DataModule->Tr_Liste, &usageCount);
}

// Deletes the product the list shows, after the question and only if no quotation or order line
// uses it. The usage is counted after the user has answered, just before the removal.
void TFrm_Stok_Kart::stokSil(QWidget *parent)
{
    Dataset *list = dm()->Tbl_Stok_Liste;
    if (!shownProduct(list)) {
        ui::Dialogs::instance().message(parent, u"Bilgi"_s, u"Silinecek kayıt bulunumadı !"_s,
                                        ui::Icon::Information);
        return;
    }
    if (!ui::Dialogs::instance().question(parent, u"Dikkat"_s, u"Bu kaydı silmek istiyor musunuz ?"_s,
                                          ui::Icon::Warning))
        return;
    Application::guarded([&] {
        if (usageCount(list->value(u"ID"_s)) > 0) {
            ui::Dialogs::instance().message(
                parent, u"Bilgi"_s, u"Kayıt kullanımda! Öncelikle teklif veya sipariş kaydını siliniz."_s,
                ui::Icon::Information);
            return;
        }
        list->remove();
        // The removal is made through the list, so it is Tr_Liste that is committed here, not
        // Tr_Kart; the re-read follows the commit.
        Frm_DataModule->Tr_Liste.commitRetaining();
        list->requery();
    });
}

// Copies the shown product into a new uncommitted row and opens the card on it. Values come from
// the list's row, so a column is copied only if both datasets have it.
void TFrm_Stok_Kart::stokKopyala(QWidget *parent)
{
    Dataset *list = dm()->Tbl_Stok_Liste;
    if (!shownProduct(list)) {
        ui::Dialogs::instance().message(parent, u"Bilgi"_s, u"Kayıt bulunamadı."_s, ui::Icon::Information);
        return;
    }
    const bool ok = Application::guarded([&] {
        Dataset *ds = dm()->Tbl_Stok_Kart;
        if (!ds->isActive())
            ds->open();
        // Blob columns (pictures, rich texts, notes) come along with the rest.
        QList<QPair<QString, QVariant>> values;
        for (const QString &f : list->fieldNames())
            if (f != u"ID"_s && ds->hasField(f))
                values << qMakePair(f, list->value(f));
        ds->append();
        for (const auto &[f, v] : values)
            ds->setValue(f, v);
        ds->post();
        // The row is put back into edit state before the card opens; kaydet and the destructor
        // both allow for an open edit.
        ds->edit();
    });
    if (ok)
        showCard(parent);
}

} // namespace kv
