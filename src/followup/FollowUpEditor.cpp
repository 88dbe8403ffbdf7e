/*
 * Edits one record of a follow-up table in a modal dialog and holds its writes in one transaction
 * until the user ends the window. A derived editor fills the first tab through add(),
 * addCustomer() and addRow(); begin() then reads or appends the record and opens its details. An
 * appended record is posted at once, but only kaydet() commits, while vazgec() rolls back. Both
 * set m_closing, without which done() refuses to end the dialog. done() closes the datasets and
 * has an open list read again.
 */
#include "followup/FollowUpEditor.h"

#include "data/Clock.h"
#include "data/datamodul.h"
#include "fb/Error.h"
#include "fb/Transaction.h"
#include "masterdata/cari_kart.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "ui/Commands.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// startRecord() does not take these from the values passed in, so a copy starts without the stamps
// of its source.
const QStringList kStamps = {u"EKLEYEN"_s, u"EKLEYEN_TARIH"_s, u"DUZENLEYEN"_s, u"DUZENLEYEN_TARIH"_s};

} // namespace

QString FollowUpEditor::stem(const QString &table) { return table.left(1) + table.mid(1).toLower(); }

// m_spec is declared before m_record and m_list, so it is already filled when their initialisers
// read m_spec.table. Only the frame is built here; the record comes with begin().
FollowUpEditor::FollowUpEditor(Spec spec, QWidget *parent)
    : QDialog(parent), m_spec(std::move(spec)),
      m_record(Frm_DataModule->dataset(u"Tbl_"_s + stem(m_spec.table))),
      m_list(Frm_DataModule->dataset(u"Tbl_"_s + stem(m_spec.table) + u"_Liste"_s))
{
    setObjectName(u"TFrm_"_s + stem(m_spec.table));
    setWindowTitle(m_spec.noun + u" İşlemler"_s);
    // No close box: "Kaydet" or "Vazgeç" end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_binder = new ui::FieldBinder(m_record, this);
    connect(m_binder, &ui::FieldBinder::fieldEdited, this, [this](const QString &column) { edited(column); });

    m_tabs = new QTabWidget(this);
    auto *first = new QWidget(m_tabs);
    auto *frame = new QGroupBox(u" %1 - İşlemler "_s.arg(m_spec.noun), first);
    auto *columns = new QHBoxLayout(frame);
    for (int side = 0; side < 2; ++side) {
        m_forms[side] = new QGridLayout;
        m_forms[side]->setColumnStretch(1, 1);
        columns->addLayout(m_forms[side], side == 0 ? 3 : 2);
    }
    auto *firstLayout = new QVBoxLayout(first);
    firstLayout->addWidget(frame);
    m_tabs->addTab(first, m_spec.noun);

    // Who created the record and who stored it last.
    auto *info = new QWidget(m_tabs);
    auto *grid = new QGridLayout(info);
    const auto stampRow = [&](int row, const QString &caption, const QString &date, const QString &who) {
        grid->addWidget(new QLabel(caption, info), row, 0);
        for (const QString &column : {date, who}) {
            auto *l = new QLabel(info);
            l->setObjectName(column);
            l->setFrameShape(QFrame::StyledPanel);
            l->setMinimumWidth(column == date ? 90 : 220);
            grid->addWidget(l, row, column == date ? 1 : 2);
            m_stamps.insert(column, l);
        }
    };
    stampRow(0, u"Ekleyen "_s, u"EKLEYEN_TARIH"_s, u"EKLEYEN"_s);
    stampRow(1, u"Düzenleyen"_s, u"DUZENLEYEN_TARIH"_s, u"DUZENLEYEN"_s);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);
    m_tabs->addTab(info, u"Kayıt Bilgisi"_s);
    for (auto signal : {&Dataset::currentRowChanged, &Dataset::rowChanged})
        connect(m_record, signal, this, &FollowUpEditor::showStamps);
    connect(m_record, &Dataset::rowsReset, this, &FollowUpEditor::showStamps);

    m_commands = new QHBoxLayout;
    ui::addCommand(this, m_commands, m_spec.noun + u" Ekle"_s, &FollowUpEditor::yeniKayit);
    m_commands->addStretch();
    ui::addCommand(this, m_commands, u"Kaydet"_s, &FollowUpEditor::kaydet);
    ui::addCommand(this, m_commands, u"Vazgeç"_s, &FollowUpEditor::vazgec);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(m_commands);
}

// Index 1 lies just after "... Ekle" and before the stretch. The command added last therefore
// stands leftmost: adding A and then B shows Ekle, B, A. The caller connects the button.
QPushButton *FollowUpEditor::addCommand(const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(caption);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // this one.
    b->setAutoDefault(false);
    m_commands->insertWidget(1, b);
    return b;
}

FollowUpEditor::~FollowUpEditor() = default;

QVariant FollowUpEditor::signedInUser()
{
    const QString name = Rights::fullName();
    return name.isEmpty() ? QVariant() : QVariant(name);
}

// The defaults run later, whenever startRecord() makes a record that is not a copy, so the
// function holds its own copies of today and now. The clock is read at that moment: a record
// started after midnight in the same window gets the new day.
FollowUpEditor::Spec FollowUpEditor::assignment(const QString &table, const QString &noun, const QStringList &today,
                                                const QString &now)
{
    return {.table = table,
            .noun = noun,
            .firstField = u"KAYIT_TARIHI"_s,
            .defaults = [today, now](Dataset *ds) {
                for (const QString &column : QStringList{u"KAYIT_TARIHI"_s} + today)
                    ds->setValue(column, Clock::today());
                if (!now.isEmpty())
                    ds->setValue(now, Clock::now());
                ds->setValue(u"DURUMU"_s, u"Bekliyor"_s);
                ds->setValue(u"GOREVLENDIREN"_s, signedInUser());
            }};
}

int FollowUpEditor::openModal(QDialog *dialog) { return ui::ModalOpener::exec(dialog); }

// Searches the first tab at any depth, so it finds the customer drop-down inside its row widget
// but not the stamp labels of the second tab, which are named after columns too. Null when there
// is no such editor.
QWidget *FollowUpEditor::field(const QString &column) const
{
    return m_tabs->widget(0)->findChild<QWidget *>(column);
}

QString FollowUpEditor::stampText(const QString &column) const
{
    const QLabel *l = m_stamps.value(column);
    return l ? l->text() : QString();
}

// Until a side has a memo, the empty row below its last field takes the spare height. Two plain
// fields leave rows 0 and 1 at stretch 0 and row 2 at 1; a memo added next takes row 2, keeps the
// 1 and sets row 3 to 0. After that m_stretched stops later plain rows from claiming height.
void FollowUpEditor::addRow(const QString &label, QWidget *widget, int side)
{
    const int row = m_rows[side]++;
    QGridLayout *form = m_forms[side];
    // A memo takes the height the other fields leave; without one, the fields stay together at the top.
    const bool memo = qobject_cast<QPlainTextEdit *>(widget);
    form->addWidget(new QLabel(label, widget->parentWidget()), row, 0,
                    Qt::AlignRight | (memo ? Qt::AlignTop : Qt::AlignVCenter));
    form->addWidget(widget, row, 1);
    if (memo)
        m_stretched[side] = true;
    form->setRowStretch(row, memo ? 1 : 0);
    form->setRowStretch(row + 1, m_stretched[side] ? 0 : 1);
}

void FollowUpEditor::watchEnter(QWidget *w) { w->installEventFilter(this); }

QWidget *FollowUpEditor::add(Field kind, const QString &column, const QString &label, int side,
                             const QStringList &items)
{
    QWidget *page = m_tabs->widget(0);
    QWidget *w = nullptr;
    QString caption = label;
    switch (kind) {
    case Text: {
        auto *e = new QLineEdit(page);
        m_binder->bindText(e, column);
        w = e;
        break;
    }
    case Date: {
        auto *e = new ui::DateEdit(page);
        e->setMaximumWidth(130);
        m_binder->bindDate(e, column);
        w = e;
        break;
    }
    case Time: {
        auto *e = new QTimeEdit(page);
        m_binder->bindTime(e, column);
        e->setDisplayFormat(u"HH:mm"_s);
        e->setMaximumWidth(90);
        w = e;
        break;
    }
    case Memo: {
        auto *e = new QPlainTextEdit(page);
        e->setTabChangesFocus(false);
        e->setMinimumHeight(90);
        m_binder->bindMemo(e, column);
        w = e;
        break;
    }
    case Check:
        w = new QCheckBox(label, page);
        m_binder->bindCheck(static_cast<QCheckBox *>(w), column);
        caption.clear(); // the box carries its label
        break;
    case Choice:
    case User: {
        auto *c = new QComboBox(page);
        QStringList names = items;
        if (kind == User)
            Application::guarded([&] { names = Rights::userNames(); });
        m_binder->bindCombo(c, column, names);
        w = c;
        break;
    }
    }
    w->setObjectName(column);
    watchEnter(w);
    addRow(caption, w, side);
    return w;
}

QComboBox *FollowUpEditor::addCustomer(const QString &label, bool withCard)
{
    Application::guarded([&] { useLookup(Frm_DataModule->Tbl_Lkp_Cari); });
    QWidget *page = m_tabs->widget(0);
    auto *c = new QComboBox(page);
    // The column name goes on the drop-down and not on the row around it, so field() returns the
    // widget that can take the cursor.
    c->setObjectName(u"CARI_KART_ID"_s);
    c->setMinimumWidth(260);
    m_binder->bindLookup(c, u"CARI_KART_ID"_s, Frm_DataModule->Tbl_Lkp_Cari, u"ID"_s, u"UNVANI"_s);
    watchEnter(c);
    auto *row = new QWidget(page);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(c, 1);
    QPushButton *add = ui::addCommand(this, l, withCard ? u"Ekle"_s : u"..."_s, &FollowUpEditor::musteriEkle);
    add->setToolTip(u"Yeni müşteri"_s);
    if (withCard)
        ui::addCommand(this, l, u"Kart"_s, &FollowUpEditor::musteriKart);
    else
        add->setMaximumWidth(32);
    addRow(label, row);
    return c;
}

// A lookup is noted only if it was closed before and open() succeeded, so done() closes just what
// this editor opened.
void FollowUpEditor::useLookup(Dataset *lookup)
{
    if (lookup->isActive())
        return;
    lookup->open();
    m_opened << lookup;
}

bool FollowUpEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves to the next field; in a memo Shift+Enter starts a new line.
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && !(qobject_cast<QPlainTextEdit *>(watched) && (k->modifiers() & Qt::ShiftModifier))) {
            // The key is used up here; passed on, it could reach the dialog and press its default
            // button.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Details are closed before the record they follow and opened after it, because they are tied to
// its ID, which a new record gets only in startRecord().
bool FollowUpEditor::begin(const Start &start)
{
    const bool ok = Application::guarded([&] {
        Dataset *ds = m_record;
        for (Dataset *d : m_spec.details)
            d->close();
        ds->close();
        ds->setSelectSql(u"SELECT * FROM %1 WHERE ID = :ID"_s.arg(m_spec.table));
        // For a new record or a copy the statement first runs with -1, a key meant to match
        // nothing, so that the dataset is open for startRecord() to append to.
        ds->setParam(u"ID"_s, start.kind == Start::Existing ? start.id : QVariant(-1));
        ds->open();
        if (start.kind == Start::Existing) {
            if (ds->isEmpty())
                throw fb::Error(u"Kayıt bulunamadı; başka bir kullanıcı silmiş olabilir."_s);
        } else {
            startRecord(start.values, start.kind == Start::Copy);
        }
        for (Dataset *d : m_spec.details) {
            d->setMaster(ds, u"ID"_s, u"ID"_s);
            d->open();
        }
    });
    if (!ok) {
        // What the opening stored goes away with it.
        Application::guarded([&] {
            m_record->transaction()->rollbackRetaining();
            m_record->close();
        });
        return false;
    }
    showStamps();
    focusFirstField();
    return true;
}

// The order decides which value wins: defaults, then the passed values, then the EKLEYEN stamps. A
// passed DURUMU thus replaces the default "Bekliyor". Names the record lacks, columns that cannot
// be written, ID and the stamps are skipped without notice.
void FollowUpEditor::startRecord(const QVariantHash &values, bool copy)
{
    Dataset *ds = m_record;
    ds->last();
    ds->append();
    // The statement reads this record from now on (re-reads after posts and saving).
    ds->setParam(u"ID"_s, ds->value(u"ID"_s));
    if (!copy && m_spec.defaults)
        m_spec.defaults(ds);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int col = ds->fieldIndex(it.key());
        if (col >= 0 && ds->isWritable(col) && it.key() != u"ID"_s && !kStamps.contains(it.key()))
            ds->setValue(col, it.value());
    }
    ds->setValue(u"EKLEYEN"_s, signedInUser());
    ds->setValue(u"EKLEYEN_TARIH"_s, Clock::today());
    ds->post(); // stored at once, inside the window's own transaction
}

// The stamps are set before the post so that they go out in the same write; saving a newly created
// record fills them too. The record is posted ahead of the details that refer to its ID. Nothing
// is committed here, and callers wrap the call in guarded() to handle a failing post.
void FollowUpEditor::storePending()
{
    Dataset *ds = m_record;
    if (ds->currentRow() >= 0) {
        ds->setValue(u"DUZENLEYEN"_s, signedInUser());
        ds->setValue(u"DUZENLEYEN_TARIH"_s, Clock::today());
    }
    if (ds->isEditing())
        ds->post();
    for (Dataset *d : m_spec.details)
        if (d->isEditing())
            d->post();
}

// An empty list has to leave by the first return, because last() needs an element.
QString FollowUpEditor::listed(const QStringList &items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(u", "_s) + u" ve "_s + items.last();
}

bool FollowUpEditor::acceptable()
{
    QString column;
    const QString why = refusal(&column);
    if (why.isEmpty())
        return true;
    ui::Dialogs::instance().message(this, u"Uyarı"_s, why, ui::Icon::Warning);
    // The first tab comes to the front before the focus is set, since an editor on a hidden page
    // cannot take the cursor.
    m_tabs->setCurrentIndex(0);
    if (QWidget *w = field(column))
        w->setFocus();
    return false;
}

// Pending input goes into the record first, so that refusal() judges what the user entered.
// m_closing is set only after a successful commit; accept() then leads to done(), which would
// otherwise return at once.
void FollowUpEditor::kaydet()
{
    m_binder->commit();
    if (!acceptable())
        return; // the window stays open for the missing part
    const bool ok = Application::guarded([&] {
        storePending();
        m_record->transaction()->commitRetaining();
    });
    if (!ok)
        return; // the edits stay, the window stays usable
    m_closing = true;
    accept();
}

// The window closes even when the rollback fails, as the result of guarded() is not used.
// QDialog::reject() is named in full because this class's own reject() does nothing.
void FollowUpEditor::vazgec()
{
    Application::guarded([&] {
        for (Dataset *d : m_spec.details)
            if (d->isEditing())
                d->cancel();
        if (m_record->isEditing())
            m_record->cancel();
        m_record->transaction()->rollbackRetaining();
    });
    m_closing = true;
    QDialog::reject();
}

// The finished record is posted but not committed, so the records of one window stand or fall
// together. Opened on a new record and pressed twice, it holds three: "Vazgeç" takes back all
// three, "Kaydet" commits them.
void FollowUpEditor::yeniKayit()
{
    m_binder->commit();
    if (!acceptable())
        return;
    const bool ok = Application::guarded([&] {
        storePending();
        startRecord({}, false);
    });
    if (ok) {
        m_tabs->setCurrentIndex(0);
        focusFirstField();
    }
}

void FollowUpEditor::musteriEkle()
{
    m_binder->commit();
    cari::musteriEkle(this, TFrm_Cari_Kart::Existing);
    Application::guarded([] { Frm_DataModule->Tbl_Lkp_Cari->requery(); });
}

// The card needs a key above 0. No current row, a null ID and a text that is no number, which
// converts to 0, all end in the message.
void FollowUpEditor::musteriKart()
{
    m_binder->commit();
    Dataset *ds = m_record;
    const QVariant id = ds->currentRow() >= 0 ? ds->value(u"CARI_KART_ID"_s) : QVariant();
    if (id.isNull() || id.toLongLong() <= 0) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Kayıt bulunumadı !"_s, ui::Icon::Information);
        return;
    }
    cari::musteriKarti(this, id);
    Application::guarded([] { Frm_DataModule->Tbl_Lkp_Cari->requery(); });
}

void FollowUpEditor::reject() {}

// Runs for both ways out. The list is read last, after the commit or rollback, so that it shows
// what is stored; a list that is not open stays closed.
void FollowUpEditor::done(int r)
{
    if (!m_closing)
        return;
    Application::guarded([&] {
        for (Dataset *d : m_spec.details) {
            if (d->isEditing())
                d->cancel();
            d->close();
        }
        if (m_record->isEditing())
            m_record->cancel();
        m_record->close();
        for (Dataset *d : std::as_const(m_opened))
            d->close();
        if (m_list && m_list->isActive())
            m_list->requery();
    });
    m_opened.clear();
    QDialog::done(r);
}

// Without a current row the labels are emptied. Only values of type QDate get the dd.MM.yyyy form;
// toString() turns the rest into text, null into an empty one.
void FollowUpEditor::showStamps()
{
    Dataset *ds = m_record;
    const bool row = ds->isActive() && ds->currentRow() >= 0;
    for (auto it = m_stamps.cbegin(); it != m_stamps.cend(); ++it) {
        const QVariant v = row ? ds->value(it.key()) : QVariant();
        it.value()->setText(v.typeId() == QMetaType::QDate ? v.toDate().toString(u"dd.MM.yyyy"_s) : v.toString());
    }
}

void FollowUpEditor::focusFirstField()
{
    if (QWidget *w = field(m_spec.firstField))
        w->setFocus();
}

} // namespace kv
