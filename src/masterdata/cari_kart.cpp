/*
 * Shows one customer row in a modal card and carries out the customer commands that work from a
 * grid. A command first points the shared card dataset at a customer, then sets the static mode,
 * then builds the card, because the constructor binds to the open row and reads mode. Edits are
 * posted field by field into an open transaction; saving commits it and passes the customer's ID
 * on as mode asks, cancelling discards it. Both ways out end in done(), which closes the datasets
 * and resets mode for the next opener.
 */
#include "masterdata/cari_kart.h"

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "masterdata/Cari_Grup.h"
#include "masterdata/ListDeletion.h"
#include "masterdata/Notlar.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "runtime/WindowOpeners.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// Shared by all cards, so it has to be set right before a card is built. done() puts it back to
// Existing, and the destructor does so when done() did not run.
int TFrm_Cari_Kart::mode = TFrm_Cari_Kart::Existing;

namespace {

const QString kCardSql = u"Select * from Rehber where  ID = :ID"_s;

NumberStyle wholeNumber(const QString &display, const QString &edit)
{
    NumberStyle s;
    s.decimals = 0;
    s.displayFormat = display;
    s.editFormat = edit;
    return s;
}

// Handed to the binder by address, so these live at namespace scope rather than inside the
// constructor.
const NumberStyle kIskonto = wholeNumber(u",0 %"_s, u",0 "_s);
const NumberStyle kVade = wholeNumber(u",0 GÜN"_s, u",0"_s);

// Opens the card dataset on one customer (or none, -1, for a new one).
void openCard(const QVariant &id)
{
    Dataset *ds = Frm_DataModule->Tbl_Cari_Kart;
    ds->close();
    // The statement is replaced while the dataset is closed, and :ID is set after it, since the
    // parameter belongs to the new statement.
    ds->setSelectSql(kCardSql);
    // New rows do not match the statement's :ID; re-reading a row goes by its key alone.
    ds->setRefreshSql(u"SELECT * FROM REHBER WHERE ID = :OLD_ID"_s);
    ds->setParam(u"ID"_s, id);
    ds->open();
}

} // namespace

// Expects openCard to have run: the editors bind to whatever row Tbl_Cari_Kart holds at this
// point.
TFrm_Cari_Kart::TFrm_Cari_Kart(QWidget *parent)
    : QDialog(parent), m_ds(Frm_DataModule->Tbl_Cari_Kart), m_binder(new ui::FieldBinder(m_ds, this))
{
    setObjectName(u"TFrm_Cari_Kart"_s);
    setWindowTitle(u"Müşteri Tanımları"_s);
    setModal(true);
    // No title-bar buttons: "Kaydet" and "Vazgeç" are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui::keepWindowSize(this, u"TFrm_Cari_Kart"_s, {560, 690});

    auto *form = new QFormLayout;
    // Builds a caption and editor row and records the editor in m_texts, which editor() searches
    // and the Return key handling walks. The number, combo and memo fields are built outside it,
    // so editor() does not find them.
    const auto text = [&](const QString &caption, const QString &field) {
        auto *e = new QLineEdit(this);
        e->setObjectName(field);
        m_binder->bindText(e, field);
        m_texts.append({field, e});
        form->addRow(caption, e);
        return e;
    };

    text(u"Ünvanı"_s, u"UNVANI"_s);
    m_grup = new QComboBox(this);
    m_grup->setObjectName(u"CARI_GRUP_ID"_s);
    m_binder->bindLookup(m_grup, u"CARI_GRUP_ID"_s, Frm_DataModule->Tbl_Cari_Grup, u"PR_ID"_s, u"PR_NAME"_s);
    form->addRow(u"Grubu"_s, m_grup);
    text(u"İlgili Kişi"_s, u"YETKILI"_s);
    text(u"Adres"_s, u"ADRES_1"_s);
    text(u"Adres Devamı"_s, u"ADRES_2"_s);
    text(u"İl"_s, u"IL"_s);
    text(u"İlçe"_s, u"ILCE"_s);
    text(u"Ülke"_s, u"ULKE"_s);
    text(u"Telefon No 1"_s, u"TEL_NO_1"_s);
    text(u"Telefon No 2"_s, u"TEL_NO_2"_s);
    text(u"Faks No"_s, u"FAKS_NO"_s);
    text(u"Gsm No"_s, u"GSM_NO"_s);
    auto *iskonto = new ui::NumberEdit(this);
    iskonto->setObjectName(u"ISKONTO_ORANI"_s);
    m_binder->bindNumber(iskonto, u"ISKONTO_ORANI"_s, &kIskonto);
    form->addRow(u"İskonto Oranı %"_s, iskonto);
    auto *vade = new ui::NumberEdit(this);
    vade->setObjectName(u"VADE"_s);
    m_binder->bindNumber(vade, u"VADE"_s, &kVade);
    form->addRow(u"Vade (Gün)"_s, vade);
    // Typed characters go in as lower case.
    for (QLineEdit *e : {text(u"E-Mail Adresi"_s, u"EMAIL"_s), text(u"Web Adresi"_s, u"WEB"_s)})
        connect(e, &QLineEdit::textEdited, e, [e](const QString &typed) {
            const QString lower = typed.toLower();
            if (lower == typed)
                return;
            // setText moves the cursor to the end, so typing in the middle of an address would
            // jump without this. It emits textChanged but not textEdited, so the handler does not
            // call itself. Typing "B" into "a|c" gives "aBc", then "abc" with the cursor still
            // after the b.
            const int cursor = e->cursorPosition();
            e->setText(lower);
            e->setCursorPosition(cursor);
            // setText also clears the modified flag, which would make the typed text look
            // untouched.
            e->setModified(true);
        });
    m_notlar = new QPlainTextEdit(this);
    m_notlar->setObjectName(u"NOTLAR"_s);
    m_notlar->setMaximumHeight(90);
    m_binder->bindMemo(m_notlar, u"NOTLAR"_s);
    form->addRow(u"Notlar"_s, m_notlar);

    // The column stores the name itself, not a user id; Delete clears it.
    QStringList names;
    // Read before the combo is bound, as the names become its choices. If reading them fails, the
    // list stays empty and the card is still built.
    Application::guarded([&] { names = Rights::userNames(); });
    m_temsilci = new QComboBox(this);
    m_temsilci->setObjectName(u"MUSTERI_TEMSILCISI"_s);
    // Routes the combo's key presses through eventFilter, where Delete empties the field.
    m_temsilci->installEventFilter(this);
    m_binder->bindCombo(m_temsilci, u"MUSTERI_TEMSILCISI"_s, names);
    form->addRow(u"Satış Temsilcisi"_s, m_temsilci);

    auto *heading = new QLabel(u"FATURA BİLGİLERİ"_s, this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    form->addRow(heading);
    text(u"Fatura Ünvanı"_s, u"FATURA_UNVANI"_s);
    text(u"Fatura Adresi"_s, u"FATURA_ADRESI"_s);
    text(u"Adres Devamı"_s, u"FATURA_ADRES_DEVAMI"_s);
    text(u"Vergi Dairesi"_s, u"VERGI_DAIRESI"_s);
    text(u"Vergi No"_s, u"VERGI_NO"_s);

    auto *yeni = new QPushButton(u"Yeni Kayıt"_s, this);
    auto *save = new QPushButton(u"Kaydet"_s, this);
    auto *cancel = new QPushButton(u"Vazgeç"_s, this);
    for (QPushButton *b : {yeni, save, cancel})
        b->setAutoDefault(false); // Enter moves between the rows of the card
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(yeni);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);

    connect(yeni, &QPushButton::clicked, this, &TFrm_Cari_Kart::yeniKayit);
    connect(save, &QPushButton::clicked, this, &TFrm_Cari_Kart::kaydet);
    connect(cancel, &QPushButton::clicked, this, &TFrm_Cari_Kart::vazgec);
    // Return steps to the next control. Saving takes a click on the button or its own key press,
    // because the buttons are not auto-default.
    for (const auto &[field, edit] : m_texts)
        connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // Nothing typed waits in an edit buffer: each change is posted and re-read.
    connect(m_binder, &ui::FieldBinder::fieldEdited, this, [this] {
        // refreshRow reads the row back by its ID, so values the database changed while storing
        // show up at once. The post is skipped when the dataset has no open edit.
        Application::guarded([&] {
            if (m_ds->isEditing())
                m_ds->post();
            m_ds->refreshRow();
        });
    });

    Application::guarded([&] {
        // Reopened so that the group combo offers groups added since the last card.
        Frm_DataModule->Tbl_Cari_Grup->close();
        Frm_DataModule->Tbl_Cari_Grup->open();
        // The new row was already appended and posted by musteriEkle; here it gets its
        // representative and is posted again. The quotation and order modes do not take this step.
        if (mode == NewForList && m_ds->isActive() && !m_ds->isEmpty()) {
            fillRepresentative();
            m_ds->post();
        }
    });
    // The editors were bound before the changes above, so they are loaded again from the row.
    m_binder->refresh();
    editor(u"UNVANI"_s)->setFocus();
}

TFrm_Cari_Kart::~TFrm_Cari_Kart()
{
    // Reached with m_closing still false when the card is destroyed without passing through
    // done(), so mode and a pending edit are cleaned up here.
    if (!m_closing) {
        mode = Existing;
        if (m_ds->isEditing())
            m_ds->cancel();
    }
}

// Matches the exact column name and gives nullptr for a column without a text editor. The
// unchecked uses with UNVANI rely on the constructor having added that field.
QLineEdit *TFrm_Cari_Kart::editor(const QString &field) const
{
    for (const auto &[f, e] : m_texts)
        if (f == field)
            return e;
    return nullptr;
}

// Sets the value and leaves the post to the caller. An empty full name is stored as null, not as
// an empty string.
void TFrm_Cari_Kart::fillRepresentative()
{
    // The signed-in user, as the documents do.
    m_ds->setValue(u"MUSTERI_TEMSILCISI"_s,
                   Rights::fullName().isEmpty() ? QVariant() : QVariant(Rights::fullName()));
}

void TFrm_Cari_Kart::yeniKayit()
{
    // Brings text still in the focused editor into the current row before the dataset moves to
    // another one.
    m_binder->commit();
    Application::guarded([&] {
        if (m_ds->isEditing())
            m_ds->post();
        // The new row is posted at once but not committed; it waits in the same transaction as the
        // row just left.
        m_ds->last();
        m_ds->append();
        fillRepresentative();
        m_ds->post();
    });
    m_binder->refresh();
    editor(u"UNVANI"_s)->setFocus();
}

// Posts the row, reads it back, checks the group, commits, then updates the lists and the waiting
// document. A failure leaves the card open with mode unchanged, so saving can be tried again.
void TFrm_Cari_Kart::kaydet()
{
    m_binder->commit();
    // Leaving the lambda early is not an error for guarded, so ok would be true without a group.
    // This flag tells the two outcomes apart.
    bool missingGroup = false;
    const bool ok = Application::guarded([&] {
        if (m_ds->isEditing())
            m_ds->post();
        // Kept aside because openCard closes the dataset, after which the row's values are gone.
        const QVariant id = m_ds->value(u"ID"_s);
        openCard(id);
        m_ds->locate(u"ID"_s, id);
        // Checked before the commit: the row stays posted but uncommitted while the user picks a
        // group.
        if (m_ds->value(u"CARI_GRUP_ID"_s).isNull()) {
            missingGroup = true;
            return;
        }
        Frm_DataModule->Tr_Kart.commitRetaining();
        openCard(id);
        Dataset *list = Frm_DataModule->Tbl_Cari_Liste;
        // Runs after the commit so that the list can pick up the stored customer.
        if (list->isActive())
            list->requery();
        switch (mode) {
        case NewForList:
            list->close();
            list->open();
            // Reopening loses the position, so the list is put back on the customer just saved.
            list->locate(u"ID"_s, id);
            break;
        case NewForQuotation:
        case NewForOrder: {
            // The lookup is read again before the header gets the ID, so the new customer can be
            // found in it.
            if (Frm_DataModule->Tbl_Lkp_Cari->isActive())
                Frm_DataModule->Tbl_Lkp_Cari->requery();
            Dataset *header =
                mode == NewForQuotation ? Frm_DataModule->Tbl_Teklif : Frm_DataModule->Tbl_Siparis;
            // Without an open document row there is nothing to receive the customer, and the step
            // is skipped.
            if (header->isActive() && !header->isEmpty()) {
                if (!header->isEditing())
                    header->edit();
                header->setValue(u"CARI_KART_ID"_s, id); // the document editor saves the header
            }
            break;
        }
        default:
            break;
        }
    });
    m_binder->refresh();
    if (missingGroup) {
        ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Bir cari grup seçiniz."_s, ui::Icon::Warning);
        m_grup->setFocus();
        return;
    }
    // accept() leads to done(), which resets mode, so the work that depends on mode has to be
    // finished by now.
    if (ok)
        QDialog::accept();
}

void TFrm_Cari_Kart::vazgec()
{
    Application::guarded([&] {
        m_ds->discardAndReread();
    });
    // Calls the base class by name: the override of reject() calls vazgec(), so a plain reject()
    // would recurse without end. The card closes even when the discard failed.
    QDialog::reject();
}

void TFrm_Cari_Kart::reject()
{
    vazgec();
}

bool TFrm_Cari_Kart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_temsilci && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        Application::guarded([&] {
            m_ds->setValue(u"MUSTERI_TEMSILCISI"_s, QVariant());
            m_ds->post();
        });
        // The value was changed behind the combo's back, so the editors are reloaded; returning
        // true then keeps the key from the combo itself.
        m_binder->refresh();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_Cari_Kart::done(int r)
{
    // Tells the destructor that the cleanup is done here.
    m_closing = true;
    mode = Existing;
    Application::guarded([&] {
        // An edit still pending is dropped before the dataset closes. After a successful save
        // there is none, because kaydet has posted it.
        if (m_ds->isEditing())
            m_ds->cancel();
        m_ds->close();
        Frm_DataModule->Tbl_Cari_Grup->close();
    });
    QDialog::done(r);
}

namespace cari {

namespace {
void info(QWidget *parent, const QString &text)
{
    ui::Dialogs::instance().message(parent, u"Bilgi"_s, text, ui::Icon::Information);
}

// Reads the ID from the grid's focused record, not from the dataset's own position, and gives a
// null value when no record is focused. The grid must not be null.
QVariant focusedId(ui::DataGrid *grid)
{
    Dataset *ds = grid->dataset();
    const int row = grid->currentRecord();
    return row < 0 ? QVariant() : ds->valueAt(row, ds->fieldIndex(u"ID"_s));
}
} // namespace

void musteriEkle(QWidget *parent, int mode)
{
    const bool ok = Application::guarded([&] {
        // With -1 the dataset opens empty, and the appended row becomes the one the card edits.
        openCard(-1);
        Dataset *ds = Frm_DataModule->Tbl_Cari_Kart;
        ds->append();
        ds->post(); // uncommitted in Tr_Kart until the card is saved
    });
    if (!ok)
        return;
    // Set after the append succeeded, so a failed start leaves mode alone, and before the
    // constructor, which reads it.
    TFrm_Cari_Kart::mode = mode;
    TFrm_Cari_Kart card(parent);
    ui::ModalOpener::exec(&card);
}

void musteriGuncelle(QWidget *parent, ui::DataGrid *grid)
{
    const QVariant id = grid ? focusedId(grid) : QVariant();
    // Covers a missing grid as well as a grid without a focused row.
    if (id.isNull()) {
        info(parent, u"Değiştirilecek kayıt bulunumadı !"_s);
        return;
    }
    musteriKarti(parent, id);
}

void musteriKarti(QWidget *parent, const QVariant &customerId)
{
    if (!Application::guarded([&] { openCard(customerId); }))
        return;
    TFrm_Cari_Kart::mode = TFrm_Cari_Kart::Existing;
    TFrm_Cari_Kart card(parent);
    ui::ModalOpener::exec(&card);
}

// musteriSil and tumunuSil both rely on this count, so another table that refers to customers has
// to be added here to block both kinds of deletion.
int usageCount(const QVariant &customerId)
{
    return countUses({u"select COUNT(*) KAYIT from teklif where cari_kart_id=:p1"_s,
                      u"select COUNT(*) KAYIT from siparis  where cari_kart_id=:p1"_s},
                     customerId);
}

void musteriSil(QWidget *parent, ui::DataGrid *grid)
{
    const QVariant id = grid && grid->rowCount() > 0 ? focusedId(grid) : QVariant();
    if (id.isNull()) {
        info(parent, u"Silinecek kayıt bulunumadı !"_s);
        return;
    }
    if (!ui::Dialogs::instance().question(parent, u"Dikkat"_s, u"Bu kaydı silmek istiyor musunuz ?"_s,
                                          ui::Icon::Warning))
        return;
    int used = 0;
    // used stays 0 when the count fails, which would read as "not in use", so a failure ends the
    // deletion here.
    if (!Application::guarded([&] { used = usageCount(id); }))
        return;
    if (used > 0) {
        info(parent, u"Kayıt kullanımda! Öncelikle teklif veya sipariş kaydını siliniz."_s);
        return;
    }
    Application::guarded([&] {
        Dataset *list = grid->dataset();
        if (list->isEditing())
            list->cancel();
        // The dataset may stand on another row than the grid's focus, so it is moved to the ID
        // taken before the question. If that row is gone, nothing is removed.
        if (list->locate(u"ID"_s, id))
            list->remove();
        // The list has its own transaction, apart from the card's Tr_Kart.
        Frm_DataModule->Tr_Liste.commitRetaining();
        list->requery();
    });
}

void tumunuSil(QWidget *parent, ui::DataGrid *grid)
{
    deleteAllShown(parent, grid, Frm_DataModule->Tr_Liste, &usageCount);
}

void notlar(QWidget *parent, ui::DataGrid *grid)
{
    if (!grid || grid->rowCount() == 0 || focusedId(grid).isNull()) {
        ui::Dialogs::instance().message(parent, u"Uyarı"_s, u"Kayıt bulunamadı !"_s, ui::Icon::Warning);
        return;
    }
    // Moves the list to the grid's focused customer before the notes window opens in its
    // FocusedCustomer mode.
    grid->dataset()->locate(u"ID"_s, focusedId(grid));
    TFrm_Notlar::mode = TFrm_Notlar::FocusedCustomer;
    TFrm_Notlar w(parent);
    ui::ModalOpener::exec(&w);
}

void cariGruplar(QWidget *parent)
{
    TFrm_Cari_Grup w(parent);
    ui::ModalOpener::exec(&w);
}

// The lambdas keep the function, not a grid, and call it when a command runs, so they work on the
// grid that exists at that time.
void registerOpeners(std::function<ui::DataGrid *()> list)
{
    WindowOpeners::set(u"Cari Gruplar"_s, [](QWidget *parent) { cariGruplar(parent); });
    WindowOpeners::set(u"Müşteri Ekle"_s, [](QWidget *parent) { musteriEkle(parent); });
    WindowOpeners::set(u"Müşteri Güncelle"_s, [list](QWidget *parent) { musteriGuncelle(parent, list()); });
    WindowOpeners::set(u"Müşteri Sil"_s, [list](QWidget *parent) { musteriSil(parent, list()); });
    WindowOpeners::set(u"Müşteri Tümünü Sil"_s, [list](QWidget *parent) { tumunuSil(parent, list()); });
    WindowOpeners::set(u"Notlar"_s, [list](QWidget *parent) { notlar(parent, list()); });
}

} // namespace cari

} // namespace kv
