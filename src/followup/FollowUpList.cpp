/*
 * Shows the records of a follow-up table in a grid, with a query panel above it and commands to
 * add, open, copy, delete, export and print. The Spec given to the constructor describes table,
 * queries, columns and presets; from it the panel is built, applyPresets() fills the fields and
 * sorgula() turns the filled ones into a statement for m_list. Editing is left to the spec's
 * openEditor function, which receives a FollowUpEditor::Start. The grid's filter works on the rows
 * already read, apart from the query. done() stores the grid layout and closes what the window
 * opened.
 */
#include "followup/FollowUpList.h"

#include "data/Clock.h"
#include "data/datamodul.h"
#include "fb/Transaction.h"
#include "printing/Yazdir.h"
#include "report/DataSource.h"
#include "report/Engine.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "ui/Commands.h"
#include "ui/Confirm.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/WindowSize.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// One field of the query panel with its editors.
struct FollowUpList::Field
{
    Query query;
    // Either combo or dates[0] is set, never both, and dates[1] only for a range. The methods
    // below tell the kinds of field apart by these pointers.
    QComboBox *combo = nullptr;     // users, customers, choices
    ui::DateEdit *dates[2] = {};    // a date, or a range's two ends
};

namespace {

void info(QWidget *parent, const QString &text)
{
    ui::Dialogs::instance().message(parent, u"Bilgi"_s, text, ui::Icon::Information);
}

// The customers' names for the query panel.
QStringList customerNames()
{
    Dataset *d = Frm_DataModule->Tbl_Lkp_Cari;
    // The blank first entry stands for no condition. Without a UNVANI column the list is just that
    // entry. Customers sharing a name appear once each, and picking either finds the records of
    // both, as the query compares names.
    QStringList names{QString()};
    const int c = d->fieldIndex(u"UNVANI"_s);
    for (int r = 0; c >= 0 && r < d->rowCount(); ++r)
        if (const QString n = d->valueAt(r, c).toString(); !n.isEmpty())
            names << n;
    return names;
}

} // namespace

FollowUpList::FollowUpList(Spec spec, int mode, QWidget *parent)
    : QDialog(parent), m_spec(std::move(spec)), m_mode(mode),
      m_list(Frm_DataModule->dataset(u"Tbl_%1_Liste"_s.arg(FollowUpEditor::stem(m_spec.table))))
{
    const QString name = u"TFrm_%1_Liste"_s.arg(FollowUpEditor::stem(m_spec.table));
    setObjectName(name);
    setWindowTitle(m_spec.noun + u" Listesi"_s);
    if (m_mode == ListInWarnings)
        setWindowFlags(Qt::Widget); // a page of the warnings window
    ui::keepWindowSize(this, windowTitle(), {1100, 640});

    auto *title = new QLabel(QLocale(QLocale::Turkish).toUpper(windowTitle()), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    auto *top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    m_close = ui::addCommand<QDialog>(this, top, u"Kapat"_s, &QDialog::reject);
    // As a page of the warnings window the list is not closed on its own.
    m_close->setVisible(m_mode != ListInWarnings);

    auto *panelBox = new QGroupBox(this);
    auto *panel = new QGridLayout(panelBox);
    panel->setContentsMargins(6, 4, 6, 4);
    buildQueryPanel(panel);

    auto *commands = new QHBoxLayout;
    QList<std::pair<QString, void (FollowUpList::*)()>> row = {{m_spec.noun + u" Ekle"_s, &FollowUpList::ekle},
                                                               {m_spec.noun + u" İncele"_s, &FollowUpList::incele},
                                                               {m_spec.noun + u" Sil"_s, &FollowUpList::sil}};
    // Copying is offered only when the spec names a caption for it.
    if (!m_spec.copyCommand.isEmpty())
        row.append({m_spec.copyCommand, &FollowUpList::kopyala});
    row += {{u"Kayıt Ara"_s, &FollowUpList::kayitAra},
            {u"Filtreleme İptal"_s, &FollowUpList::filtrelemeIptal},
            {u"Sıralama İptal"_s, &FollowUpList::siralamaIptal}};
    for (const auto &[caption, slot] : std::as_const(row))
        ui::addCommand(this, commands, caption, slot);
    commands->addStretch();

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(name);
    m_grid->setDataset(m_list);
    m_grid->setColumns(m_spec.columns);
    connect(m_grid, &ui::DataGrid::rowActivated, this, &FollowUpList::incele);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(panelBox);
    layout->addLayout(commands);
    layout->addWidget(m_grid, 1);

    // The layout is stored under the window's object name, which done() uses again. The presets
    // must be in the fields before sorgula() reads them below.
    m_grid->restoreLayoutFromSettings(name);
    applyPresets();
    // The list is read once when the window is made, in every mode.
    Application::guarded([this] { sorgula(); });
}

FollowUpList::~FollowUpList() = default;

// The grid has three rows. Ranges take one column each across all three; every other field takes a
// label column and an editor column. With two ranges and five fields, fieldCol is 2, the first
// three fields use columns 2 and 3, the other two columns 4 and 5, column 6 stretches and the
// buttons stand in 7. The spec must list its ranges before the other fields: col does not count
// field columns, so a later range would land on top of them.
void FollowUpList::buildQueryPanel(QGridLayout *panel)
{
    // Date ranges first, in frames of their own; then the other fields, three to a column.
    int col = 0;
    int row = 0;
    int fieldCol = 0;
    for (const Query &q : std::as_const(m_spec.queries)) {
        auto f = std::make_unique<Field>();
        f->query = q;
        if (q.kind == Query::DateRange) {
            auto *box = new QGroupBox(q.caption, this);
            box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            auto *g = new QGridLayout(box);
            g->setContentsMargins(6, 2, 6, 2);
            for (int end = 0; end < 2; ++end) {
                f->dates[end] = new ui::DateEdit(box);
                // The two ends share one key, so /1 and /2 keep their object names apart.
                f->dates[end]->setObjectName(q.key + (end ? u"/2"_s : u"/1"_s));
                f->dates[end]->setMinimumWidth(115);
                g->addWidget(new QLabel(end ? q.toCaption : q.fromCaption, box), end, 0);
                g->addWidget(f->dates[end], end, 1);
            }
            panel->addWidget(box, 0, col++, 3, 1);
        } else {
            if (fieldCol == 0)
                fieldCol = col;
            const int c = fieldCol + (row / 3) * 2;
            panel->addWidget(new QLabel(q.caption, this), row % 3, c, Qt::AlignRight);
            QWidget *editor = nullptr;
            if (q.kind == Query::Date) {
                f->dates[0] = new ui::DateEdit(this);
                f->dates[0]->setMinimumWidth(115);
                editor = f->dates[0];
            } else {
                f->combo = new QComboBox(this);
                f->combo->setMinimumWidth(q.kind == Query::Customer ? 200 : 140);
                QStringList items;
                switch (q.kind) {
                case Query::User:
                    Application::guarded([&] { items = Rights::userNames(); });
                    break;
                case Query::Customer:
                    Application::guarded([&] {
                        Dataset *d = Frm_DataModule->Tbl_Lkp_Cari;
                        // The lookup may already be open for another window. The flag, set only
                        // after open() has succeeded, tells done() whether to close it.
                        if (!d->isActive()) {
                            d->open();
                            m_openedCustomers = true;
                        }
                        items = customerNames();
                    });
                    break;
                default:
                    // The blank entry lets the user leave a choice out of the query.
                    items = QStringList{QString()} + q.items;
                    break;
                }
                // Names can be typed as well as picked; whatever is there is compared exactly.
                f->combo->setEditable(q.kind != Query::Choice);
                f->combo->addItems(items);
                f->combo->setCurrentIndex(0);
                editor = f->combo;
            }
            editor->setObjectName(q.key);
            panel->addWidget(editor, row % 3, c + 1);
            ++row;
        }
        m_fields.push_back(std::move(f));
    }
    auto *buttons = new QVBoxLayout;
    ui::addCommand(this, buttons, u"Excel'e Aktar"_s, &FollowUpList::excelAktar);
    ui::addCommand(this, buttons, u"Sorgula"_s, &FollowUpList::sorgula);
    ui::addCommand(this, buttons, u"Yazdır"_s, &FollowUpList::yazdir);
    const int last = fieldCol + ((row + 2) / 3) * 2;
    panel->setColumnStretch(last, 1);
    panel->addLayout(buttons, 0, last + 1, 3, 1);
}

FollowUpList::Field *FollowUpList::field(const QString &key) const
{
    for (const auto &f : m_fields)
        if (f->query.key == key)
            return f.get();
    return nullptr;
}

// end matters only for dates: 0 is the single date or the start of a range, 1 the end of a range.
// Asking a single date for 1 gives null.
QWidget *FollowUpList::queryEditor(const QString &key, int end) const
{
    const Field *f = field(key);
    if (!f)
        return nullptr;
    if (f->combo)
        return f->combo;
    return f->dates[end];
}

// An editable drop-down keeps a text that is not among its entries. A fixed choice goes to index
// -1 instead, which shows nothing and so sets no condition. A date range needs setRange(), as only
// the first date is set here.
void FollowUpList::setQuery(const QString &key, const QVariant &value)
{
    Field *f = field(key);
    if (!f)
        return;
    if (f->combo) {
        const QString text = value.toString();
        const int i = f->combo->findText(text, Qt::MatchExactly);
        if (i >= 0 || !f->combo->isEditable())
            f->combo->setCurrentIndex(i);
        if (f->combo->isEditable())
            f->combo->setEditText(text);
    } else {
        f->dates[0]->setValue(value);
    }
}

// Does nothing for an unknown key or a field that is not a range.
void FollowUpList::setRange(const QString &key, const QVariant &from, const QVariant &to)
{
    if (Field *f = field(key); f && f->dates[1]) {
        f->dates[0]->setValue(from);
        f->dates[1]->setValue(to);
    }
}

// The result depends on the field: trimmed text for a drop-down, a list of two values for a range,
// one value for a single date. An unknown key gives an invalid QVariant.
QVariant FollowUpList::query(const QString &key) const
{
    const Field *f = field(key);
    if (!f)
        return {};
    if (f->combo)
        return f->combo->currentText().trimmed();
    if (f->dates[1])
        return QVariantList{f->dates[0]->value(), f->dates[1]->value()};
    return f->dates[0]->value();
}

// The key names the customer's column in REHBER and not one of the listed table; sorgula() tells
// them apart by the Customer kind.
FollowUpList::Query FollowUpList::customerQuery()
{
    return {.kind = Query::Customer, .key = u"UNVANI"_s, .caption = u"Müşteri Ad/Ünvanı :"_s};
}

// Appends to the queries, so date ranges have to be in the spec before this call. The states must
// include "Bekliyor": it is preset here, and a choice that lacks it would be left without a
// condition. FollowUpEditor::assignment() gives new records the same state.
void FollowUpList::addAssignmentQueries(Spec &spec, const QString &assignee, const QString &stateCaption,
                                        const QStringList &states)
{
    spec.queries += {{.kind = Query::User, .key = u"GOREVLENDIRILEN"_s, .caption = assignee},
                     {.kind = Query::User, .key = u"GOREVLENDIREN"_s, .caption = u"Görevlendiren :"_s},
                     customerQuery(),
                     {.kind = Query::Choice, .key = u"DURUMU"_s, .caption = stateCaption, .items = states}};
    spec.userInWarnings = u"GOREVLENDIRILEN"_s;
    spec.fixed.insert(u"DURUMU"_s, u"Bekliyor"_s);
}

// An empty result means there was no row to take and the user has been told, so the caller has
// nothing to open.
QString FollowUpList::customerPageCustomer(QWidget *parent)
{
    Dataset *customers = Frm_DataModule->Tbl_Cari_Liste;
    if (!ui::DataGrid::selectShownRow(customers)) {
        info(parent, u"Kayıt bulunumadı !"_s);
        return {};
    }
    return customers->value(u"UNVANI"_s).toString();
}

// Later steps overwrite earlier ones on the same field: the date, the fixed values, the signed-in
// user for the warnings window, then the customer of the customer page. A range is set to today at
// both ends, which selects today alone. Keys without a field are passed over.
void FollowUpList::applyPresets()
{
    const QDate today = Clock::today();
    const QString dateKey = m_mode == ListInWarnings && !m_spec.todayInWarnings.isEmpty() ? m_spec.todayInWarnings
                                                                                          : m_spec.today;
    if (const Field *f = field(dateKey)) {
        if (f->dates[1])
            setRange(dateKey, today, today);
        else
            setQuery(dateKey, today);
    }
    for (auto it = m_spec.fixed.cbegin(); it != m_spec.fixed.cend(); ++it)
        setQuery(it.key(), it.value());
    if (m_mode == ListInWarnings && !m_spec.userInWarnings.isEmpty())
        setQuery(m_spec.userInWarnings, Rights::fullName());
    if (m_mode == ListForCustomer)
        for (const auto &f : m_fields)
            if (f->query.kind == Query::Customer && Frm_DataModule->Tbl_Cari_Liste->currentRow() >= 0)
                setQuery(f->query.key, Frm_DataModule->Tbl_Cari_Liste->value(u"UNVANI"_s));
}

void FollowUpList::sorgula()
{
    // Every filled field adds one condition; its value is bound, never written into the text.
    QStringList conditions;
    QList<QPair<QString, QVariant>> params;
    for (const auto &f : m_fields) {
        const Query &q = f->query;
        const QString column = q.kind == Query::Customer ? u"R.UNVANI"_s : u"X."_s + q.key;
        // The number is the count of parameters so far, which keeps names unique though not
        // consecutive. A state, a range and a user, all filled, give P0, then P1A and P1B, then
        // P3.
        const QString p = u"P%1"_s.arg(params.size());
        if (f->combo) {
            const QString text = f->combo->currentText().trimmed();
            if (text.isEmpty())
                continue;
            conditions << column + u" = :"_s + p;
            params.append({p, text});
            continue;
        }
        // Takes over a date still being typed before the values are read.
        for (ui::DateEdit *d : f->dates)
            if (d)
                d->commit();
        const QVariant from = f->dates[0]->value();
        if (!f->dates[1]) {
            if (!from.isNull()) {
                conditions << column + u" = :"_s + p;
                params.append({p, from});
            }
            continue;
        }
        const QVariant to = f->dates[1]->value();
        if (from.isNull() || to.isNull())
            continue; // one end alone sets no condition
        conditions << u"%1 BETWEEN :%2A AND :%2B"_s.arg(column, p);
        params.append({p + u"A"_s, from});
        params.append({p + u"B"_s, to});
    }
    // The outer join keeps records without a customer, whose UNVANI is then null; a condition on
    // the customer drops them. Table and keys are written into the text as they stand, so the spec
    // must hold real table and column names.
    QString sql = u"SELECT X.*, R.UNVANI FROM %1 X LEFT OUTER JOIN REHBER R ON X.CARI_KART_ID = R.ID"_s.arg(m_spec.table);
    if (!conditions.isEmpty())
        sql += u" WHERE "_s + conditions.join(u" AND "_s);
    Dataset *list = m_list;
    // The dataset is closed before its statement changes, and the parameters are set between the
    // new text and open(), as they belong to that text.
    list->close();
    list->setSelectSql(sql);
    for (const auto &[name, value] : std::as_const(params))
        list->setParam(name, value);
    list->open();
}

bool FollowUpList::focusedRow(const QString &emptyText)
{
    if (ui::DataGrid::selectShownRow(m_list))
        return true;
    info(this, emptyText);
    return false;
}

// A spec without an openEditor function makes the commands that come here do nothing.
void FollowUpList::openEditor(const FollowUpEditor::Start &start)
{
    if (m_spec.openEditor)
        m_spec.openEditor(this, start);
}

// An empty Start is of kind New without values, so the editor's own defaults apply.
void FollowUpList::ekle() { openEditor({}); }

// Serves the button and the activation of a grid row. Only the ID is handed over; the editor reads
// the record again and, on closing, refreshes this list.
void FollowUpList::incele()
{
    if (focusedRow(u"Kayıt bulunumadı !"_s))
        openEditor({FollowUpEditor::Start::Existing, m_list->value(u"ID"_s), {}});
}

void FollowUpList::kopyala()
{
    if (!focusedRow(u"Kayıt bulunumadı !"_s))
        return;
    // Every stored column of the row; the editor leaves out the key and the stamps.
    QVariantHash values;
    Dataset *list = m_list;
    // The row also carries UNVANI from the join; startRecord() skips names that its record does
    // not have.
    for (int i = 0; i < list->fieldCount(); ++i)
        if (list->isWritable(i))
            values.insert(list->field(i).name, list->value(i));
    openEditor({FollowUpEditor::Start::Copy, {}, values});
}

void FollowUpList::sil()
{
    if (!focusedRow(u"Silinecek kayıt bulunumadı !"_s))
        return;
    if (!ui::confirmDelete(this, u"Bu kaydı silmek istiyor musunuz ?"_s))
        return;
    // The delete is committed in the list's own transaction before the rows are read again. If
    // remove() fails, neither the commit nor the new reading is reached.
    Application::guarded([&] {
        Dataset *list = m_list;
        list->remove();
        list->transaction()->commitRetaining();
        list->requery();
    });
}

// The old filter is cleared first, so the search covers all rows the query returned.
void FollowUpList::kayitAra()
{
    m_grid->clearFilter();
    m_grid->setFocus();
    m_grid->focusFilter(m_spec.searchField);
}

void FollowUpList::filtrelemeIptal() { m_grid->clearFilter(); }

void FollowUpList::siralamaIptal() { m_grid->clearSort(); }

void FollowUpList::excelAktar() { m_grid->exportToExcel(); }

// If bindPrintDetails() fails, there is no preview and releasePrintDetails() is not called, so the
// former has to undo its own partial work. The layout file is named after the table's stem:
// RANDEVU prints with Randevu.fr3.
void FollowUpList::yazdir()
{
    // The rows the list shows, after its filter.
    yazdir::engine().bind(u"Fr_TU"_s, std::make_shared<report::DatasetSource>(m_list, m_grid->shownRecords()));
    if (!Application::guarded([this] { bindPrintDetails(); }))
        return;
    yazdir::preview(this, u"%1/%2.fr3"_s.arg(yazdir::layoutFolder(), FollowUpEditor::stem(m_spec.table)));
    Application::guarded([this] { releasePrintDetails(); });
}

// Runs at each showing, so a filter does not outlast hiding the window, while the query fields and
// the rows read stay as they are.
void FollowUpList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_grid->clearFilter();
    m_grid->focusFilter(m_spec.searchField);
}

// Goes through done() so that the title bar's close button stores the layout and closes the
// datasets just as "Kapat" does.
void FollowUpList::closeEvent(QCloseEvent *event)
{
    done(QDialog::Rejected);
    event->accept();
}

ui::GridColumn FollowUpList::dateColumn(const QString &field, const QString &caption, int width, ui::GridBand band)
{
    return {.field = field, .caption = caption, .width = width, .band = band, .format = &dateText};
}

ui::GridColumn FollowUpList::customerColumn()
{
    return {.field = u"UNVANI"_s, .caption = u"Müşteri Adı/Ünvanı"_s, .width = 220};
}

// A null value gives an invalid date, whose text is empty, so the cell stays blank; timeText()
// relies on the same for times.
QString FollowUpList::dateText(const QVariant &v) { return v.toDate().toString(u"dd.MM.yyyy"_s); }

QString FollowUpList::timeText(const QVariant &v) { return v.toTime().toString(u"HH:mm"_s); }

// Expects the flag as the text "True", capital included. A boolean QVariant converts to "true" and
// would show no tick.
QString FollowUpList::flagText(const QVariant &v) { return v.toString() == u"True"_s ? u"✔"_s : QString(); }

// The clean-up runs once; a further call, such as a close event after the dialog has ended, goes
// straight to QDialog::done(). The filter is cleared before the layout is stored, and the customer
// lookup is closed only if this window opened it.
void FollowUpList::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        m_grid->clearFilter();
        m_grid->storeLayoutToSettings(objectName());
        Application::guarded([this] {
            m_list->close();
            if (m_openedCustomers)
                Frm_DataModule->Tbl_Lkp_Cari->close();
        });
    }
    QDialog::done(result);
}

} // namespace kv
