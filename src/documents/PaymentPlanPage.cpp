/*
 * Edits a document's payment plan in a grid and builds installments on a two-page side panel.
 * Amounts, dates and spacing typed on the first page become an InstallmentPlan; its result is held
 * in m_installments, listed on the second page, and written to the plan dataset only when the user
 * transfers it. Generating and transferring are separate steps, and transfer does nothing while
 * the list is empty. Hand-added and transferred rows go through the same append routine, which
 * ties them to the document by the header's ID. Dataset writes run inside Application::guarded.
 */
#include "documents/PaymentPlanPage.h"

#include "data/Dataset.h"
#include "data/DisplayStyles.h"
#include "data/datamodul.h"
#include "runtime/Application.h"
#include "ui/Commands.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/Regional.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The choices offered in the grid cell. The list holds "PEŞİNAT" and the four kinds of the
// installment form, so rows written by taksitleriAktar can be found again when the cell is edited.
// A kind added to the form's combo belongs here too, or the cell editor would open on it with
// nothing chosen.
const QStringList kIslemSekilleri = {
    u"ALIŞ"_s,    u"AÇIK HESAP"_s, u"DEKONT"_s, u"DEVİR"_s,  u"FATURA"_s, u"HAVALE"_s,     u"KREDİ KARTI"_s,
    u"MASRAF"_s,  u"MUTABAKAT"_s,  u"NAKİT"_s,  u"PEŞİNAT"_s, u"POLİÇE"_s, u"SATIŞ"_s,     u"SENET"_s,
    u"TAKSİT"_s,  u"VADE FARKI"_s, u"ÇEK"_s,    u"İADE"_s,   u"İŞÇİLİK"_s, u"MAKBUZ"_s};

// "İşlem Şekli" is picked from its fixed list.
class ChoiceDelegate : public QStyledItemDelegate
{
public:
    ChoiceDelegate(QStringList items, QObject *parent) : QStyledItemDelegate(parent), m_items(std::move(items)) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->addItems(m_items);
        return combo;
    }
    // Matches by text, not by position. A stored text that is not in the list gives -1 from
    // findText, and the combo then opens with no choice.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
    }
    // Writes only when the choice differs from the stored text, so opening and closing the combo
    // on the same value leaves the row untouched. The write is guarded because it reaches the
    // dataset through the model.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (combo && combo->currentText() != index.data(Qt::EditRole).toString())
            Application::guarded([&] { model->setData(index, combo->currentText(), Qt::EditRole); });
    }

private:
    QStringList m_items;
};

// A whole number typed in the form; blank gives nothing, other text is refused.
std::optional<int> wholeNumber(const QLineEdit *e, bool *ok)
{
    *ok = true;
    // "ok" tells blank from wrong: " 12 " gives 12 with ok true, "" gives nothing with ok true,
    // and "1,5" or a number too large for an int gives nothing with ok false. Callers must
    // therefore test ok and not just the returned value.
    const QString t = e->text().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const int n = t.toInt(ok);
    return *ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

// Builds the grid on the left and the stacked form and list on the right. Both pages are filled
// before they enter the stack, and the empty list is drawn last, once its table and footer labels
// exist.
PaymentPlanPage::PaymentPlanPage(const DocumentParts &parts, QWidget *parent) : QWidget(parent), m_parts(parts)
{
    setObjectName(u"Ödeme Planı"_s);
    auto *title = new QLabel(parts.planTitle, this);
    title->setStyleSheet(u"font-weight: bold; font-size: 14px; color: #1f4e8c;"_s);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(u"OdemePlani"_s);
    m_grid->setDataset(parts.plan);
    const auto money = [](const QVariant &v) { return formatNumber(v.toDouble(), u",0.00;-,0.00"_s); };
    // VADE is the one column not marked editable. The footer counts rows under the date and sums
    // the amounts, which stand in the right band.
    m_grid->setColumns({
        {.field = u"TARIH"_s, .caption = u"Tarih"_s, .width = 85, .editable = true, .footer = ui::GridFooter::Count,
         .footerFormat = u",0"_s},
        {.field = u"ACIKLAMA"_s, .caption = u"Açıklama"_s, .width = 130, .editable = true},
        {.field = u"ISLEM_SEKLI"_s, .caption = u"İşlem Şekli"_s, .width = 100, .editable = true},
        {.field = u"VADE_TARIHI"_s, .caption = u"Vade Tarihi"_s, .width = 85, .editable = true},
        {.field = u"VADE"_s, .caption = u"Vade"_s, .width = 50},
        {.field = u"EVRAK_NO"_s, .caption = u"Evrak No"_s, .width = 80, .editable = true},
        {.field = u"OZEL_ALAN_1"_s, .caption = u"Özel Kod 1"_s, .width = 80, .editable = true},
        {.field = u"OZEL_ALAN_2"_s, .caption = u"Özel Kod 2"_s, .width = 80, .editable = true},
        {.field = u"OZEL_ALAN_3"_s, .caption = u"Özel Kod 3"_s, .width = 80, .editable = true},
        {.field = u"TUTAR"_s, .caption = u"Tutar"_s, .width = 100, .band = ui::GridBand::Right, .format = money, .editable = true,
         .footer = ui::GridFooter::Sum, .footerFormat = u",0.00;-,0.00"_s},
    });
    // A view does not take ownership of a column delegate, so the page is its parent and keeps it
    // alive. It is set on each band's view that exists, because the column may be shown in any of
    // them.
    auto *choice = new ChoiceDelegate(kIslemSekilleri, this);
    for (ui::GridBand band : {ui::GridBand::Left, ui::GridBand::Middle, ui::GridBand::Right})
        if (QTableView *v = m_grid->view(band))
            v->setItemDelegateForColumn(m_grid->proxyModel()->columnOf(u"ISLEM_SEKLI"_s), choice);

    auto *planButtons = new QHBoxLayout;
    // Buttons made through this helper are also kept in m_commands, the list that setReadOnly
    // switches. Commands that leave the plan unchanged, the Excel export and the way back to the
    // form, call ui::addCommand directly and stay enabled in view mode. A new command that writes
    // must go through the helper.
    const auto command = [&](QBoxLayout *row, const QString &caption, void (PaymentPlanPage::*slot)()) {
        m_commands << ui::addCommand(this, row, caption, slot);
    };
    command(planButtons, u"Satır Ekle"_s, &PaymentPlanPage::satirEkle);
    command(planButtons, u"Satır Sil"_s, &PaymentPlanPage::satirSil);
    command(planButtons, u"Tümünü Sil"_s, &PaymentPlanPage::tumunuSil);
    ui::addCommand(this, planButtons, u"Excel'e Aktar"_s, &PaymentPlanPage::excelAktar);
    planButtons->addStretch(1);

    // The installment form.
    auto *entry = new QWidget(this);
    auto *form = new QFormLayout;
    // The caption serves as row label, object name, accessible name and the key for formField.
    // Renaming a caption therefore also changes how the editor is looked up.
    const auto add = [&](const QString &caption, QWidget *w) {
        w->setObjectName(caption);
        w->setAccessibleName(caption);
        m_fields.insert(caption, w);
        form->addRow(caption, w);
    };
    m_islemTarihi = new ui::DateEdit(entry);
    m_tutar = new ui::NumberEdit(entry);
    m_pesinat = new ui::NumberEdit(entry);
    // The money style is taken from the data module, which must exist before this page is built.
    for (ui::NumberEdit *n : {m_tutar, m_pesinat})
        n->setNumberStyle(&Frm_DataModule->styles.money);
    m_aciklama = new QLineEdit(u"TAKSİTLENDİRME"_s, entry);
    m_islem = new QComboBox(entry);
    m_islem->addItems({u"SENET"_s, u"ÇEK"_s, u"KREDİ KARTI"_s, u"AÇIK HESAP"_s});
    m_ilkTarih = new ui::DateEdit(entry);
    // Starts blank, which taksitlendir passes on as "no fixed day" and not as day 0. The interval
    // starts at 30 days and the count at 0.
    m_herAyin = new QLineEdit(entry);
    m_aralik = new QLineEdit(u"30"_s, entry);
    m_adet = new QLineEdit(u"0"_s, entry);
    add(u"İşlem Tarihi"_s, m_islemTarihi);
    add(u"Taksit Tutarı"_s, m_tutar);
    add(u"Peşinat"_s, m_pesinat);
    add(u"Açıklama"_s, m_aciklama);
    add(u"İşlem"_s, m_islem);
    add(u"İlk Taksit Tarihi"_s, m_ilkTarih);
    add(u"Her Ayın"_s, m_herAyin);
    add(u"Vade Aralığı"_s, m_aralik);
    add(u"Taksit Adedi"_s, m_adet);
    auto *other = new QGroupBox(u"DİĞER BİLGİLER"_s, entry);
    auto *otherForm = new QFormLayout(other);
    m_evrakNo = new QLineEdit(other);
    // These editors are entered by hand under their captions, so formField finds "Evrak No" and
    // "Özel Alan 1" to "Özel Alan 3" as well.
    m_fields.insert(u"Evrak No"_s, m_evrakNo);
    otherForm->addRow(u"Evrak No"_s, m_evrakNo);
    for (int i = 0; i < 3; ++i) {
        m_ozel[i] = new QLineEdit(other);
        const QString caption = u"Özel Alan %1"_s.arg(i + 1);
        m_fields.insert(caption, m_ozel[i]);
        otherForm->addRow(caption, m_ozel[i]);
    }
    auto *entryButtons = new QHBoxLayout;
    entryButtons->addStretch(1);
    command(entryButtons, u"Taksitlendir >>"_s, &PaymentPlanPage::taksitlendir);
    auto *entryLayout = new QVBoxLayout(entry);
    entryLayout->addWidget(new QLabel(u"<b>Taksit Girişi</b>"_s, entry));
    entryLayout->addLayout(form);
    entryLayout->addWidget(other);
    entryLayout->addStretch(1);
    entryLayout->addLayout(entryButtons);

    // The generated installments.
    auto *listPage = new QWidget(this);
    m_list = new QTableWidget(0, 2, listPage);
    m_list->setObjectName(u"Taksitler"_s);
    m_list->setHorizontalHeaderLabels({u"Tarih"_s, u"Tutar"_s});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_count = new QLabel(listPage);
    m_sum = new QLabel(listPage);
    m_sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *footer = new QHBoxLayout;
    footer->addWidget(m_count);
    footer->addWidget(m_sum, 1);
    auto *listButtons = new QHBoxLayout;
    ui::addCommand(this, listButtons, u"<< Taksit Giriş"_s, &PaymentPlanPage::taksitGiris);
    listButtons->addStretch(1);
    command(listButtons, u"Taksitleri Aktar >>"_s, &PaymentPlanPage::taksitleriAktar);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->addWidget(new QLabel(u"<b>Taksitler</b>"_s, listPage));
    listLayout->addWidget(m_list, 1);
    listLayout->addLayout(footer);
    listLayout->addLayout(listButtons);

    // The order matters: index 0 is the form and index 1 the list. taksitGiris, taksitlendir and
    // showsInstallments use these numbers directly.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(entry);
    m_pages->addWidget(listPage);
    m_pages->setFixedWidth(320);

    auto *left = new QVBoxLayout;
    left->addWidget(title);
    left->addWidget(m_grid, 1);
    left->addLayout(planButtons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(m_pages);
    showInstallments();
}

// The caption must match exactly; an unknown one gives a null pointer.
QWidget *PaymentPlanPage::formField(const QString &caption) const { return m_fields.value(caption); }

bool PaymentPlanPage::showsInstallments() const { return m_pages->currentIndex() == 1; }

void PaymentPlanPage::setReadOnly(bool on)
{
    for (QPushButton *b : std::as_const(m_commands))
        b->setEnabled(!on);
}

// Both dates take the document's date and the amount its total, with a null total entered as 0.
// Without an active header row these three keep what they had. The other inputs and an already
// generated list are not reset; only the form page is brought back to the front.
void PaymentPlanPage::prepare()
{
    Dataset *h = m_parts.header;
    if (h->isActive() && h->currentRow() >= 0) {
        m_islemTarihi->setValue(h->value(u"TARIH"_s));
        m_ilkTarih->setValue(h->value(u"TARIH"_s));
        m_tutar->setValue(h->value(u"GENEL_TOPLAM"_s).isNull() ? QVariant(0.0) : h->value(u"GENEL_TOPLAM"_s));
    }
    taksitGiris();
}

// Turns text still being typed in the date and number editors into their values. It must run
// before value() is read, or the last keystrokes could be missed. The plain line edits need no
// such step, as their text is read directly.
void PaymentPlanPage::commitForm()
{
    for (ui::DateEdit *d : {m_islemTarihi, m_ilkTarih})
        d->commit();
    for (ui::NumberEdit *n : {m_tutar, m_pesinat})
        n->commit();
}

// Fills only the parts that cannot be refused as text. Count, day of month and interval are added
// by taksitlendir, which has to report a wrong entry in each.
InstallmentPlan PaymentPlanPage::planFromForm() const
{
    InstallmentPlan p;
    p.amount = m_tutar->value().toDouble();
    p.downPayment = m_pesinat->value().toDouble();
    p.firstDate = m_ilkTarih->value().toDate();
    return p;
}

// Reads and checks the whole form before touching m_installments, so a refused entry leaves the
// earlier list and the current page as they were. Each refusal shows its message, then focuses and
// selects the input to correct, and ends the method.
void PaymentPlanPage::taksitlendir()
{
    commitForm();
    InstallmentPlan p = planFromForm();
    bool ok = true;
    const auto refuse = [&](QLineEdit *field, const QString &text) {
        ui::Dialogs::instance().message(this, u"Uyarı"_s, text, ui::Icon::Warning);
        field->setFocus();
        field->selectAll();
    };
    // A blank count becomes 0. The same goes for the interval below, while a blank day of month
    // stays unset so that the plan can tell it from a number.
    p.count = wholeNumber(m_adet, &ok).value_or(0);
    if (!ok)
        return refuse(m_adet, u"\"Taksit Adedi\" bir tam sayı olmalıdır."_s);
    p.dayOfMonth = wholeNumber(m_herAyin, &ok);
    if (!ok)
        return refuse(m_herAyin, u"\"Her Ayın\" bir gün sayısı olmalıdır."_s);
    p.intervalDays = wholeNumber(m_aralik, &ok).value_or(0);
    if (!ok)
        return refuse(m_aralik, u"\"Vade Aralığı\" bir gün sayısı olmalıdır."_s);
    if (const QString problem = p.problem(); !problem.isEmpty()) {
        // Chooses the input to focus for the plan's complaint. A count outside 1 to 1000 points to
        // "Taksit Adedi"; otherwise the day of month if one was typed, else the interval. With
        // count 12, day 31 and a valid first date, the focus goes to "Her Ayın"; with the same
        // entries but no valid first date, it goes to "İlk Taksit Tarihi".
        QLineEdit *field = p.count <= 0 || p.count > 1000 ? m_adet : p.dayOfMonth ? m_herAyin : m_aralik;
        if (!p.firstDate.isValid() && p.count > 0 && p.count <= 1000)
            field = m_ilkTarih;
        return refuse(field, problem);
    }
    // With no amount to spread the list stays as it was.
    if (p.amount > 0)
        m_installments = p.installments();
    showInstallments();
    m_pages->setCurrentIndex(1);
}

void PaymentPlanPage::taksitGiris()
{
    m_pages->setCurrentIndex(0);
    m_tutar->setFocus();
    m_tutar->selectAll();
}

// Redraws the table and footer from m_installments, so it must be called after each change of that
// list. The row count is set first because setItem needs an existing row; the table owns the items
// and deletes those replaced. Three installments of 100 give a count of 3 and a sum of 300.
void PaymentPlanPage::showInstallments()
{
    m_list->setRowCount(static_cast<int>(m_installments.size()));
    double sum = 0;
    for (int r = 0; r < m_installments.size(); ++r) {
        const auto &i = m_installments[r];
        m_list->setItem(r, 0, new QTableWidgetItem(ui::formatDate(i.date)));
        auto *amount = new QTableWidgetItem(formatNumber(i.amount, u",0.00 ;-,0.00 "_s));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_list->setItem(r, 1, amount);
        sum += i.amount;
    }
    m_count->setText(formatNumber(m_installments.size(), u"'Taksit Sayısı : ',0"_s));
    m_sum->setText(formatNumber(sum, u",0.00 ;-,0.00 "_s));
}

// Takes field names as keys. The header must stand on the document's row, since its ID goes into
// the field named by docField and links the new row to the document. An exception from either post
// leaves the method, so callers wrap it in Application::guarded.
void PaymentPlanPage::appendPlanRow(const QVariantMap &values)
{
    // Inserted with its key, posted, then filled and posted again, as by hand.
    Dataset *plan = m_parts.plan;
    plan->append();
    plan->setValue(m_parts.docField, m_parts.header->value(u"ID"_s));
    plan->post();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        plan->setValue(it.key(), it.value());
    plan->post();
}

// Transaction date, kind, document number, special codes and down payment are read from the form
// at this moment; due dates and amounts come from the generated list. The shared values are
// gathered once in "common" and copied into each row.
void PaymentPlanPage::taksitleriAktar()
{
    if (m_installments.isEmpty())
        return;
    commitForm();
    const QVariant islemTarihi = m_islemTarihi->value();
    const QString islem = m_islem->currentText();
    // An empty input is stored as null, not as an empty string.
    const auto text = [](QLineEdit *e) { return e->text().isEmpty() ? QVariant() : QVariant(e->text()); };
    const QVariantMap common = {{u"TARIH"_s, islemTarihi},
                                {u"EVRAK_NO"_s, text(m_evrakNo)},
                                {u"OZEL_ALAN_1"_s, text(m_ozel[0])},
                                {u"OZEL_ALAN_2"_s, text(m_ozel[1])},
                                {u"OZEL_ALAN_3"_s, text(m_ozel[2])}};
    Application::guarded([&] {
        if (!m_parts.plan->isActive())
            m_parts.plan->open();
        const double down = m_pesinat->value().toDouble();
        // The down payment gets its own row ahead of the installments, with no due date. A down
        // payment of 200 and three installments append four rows; at 0 or below there are only the
        // three.
        if (down > 0) {
            QVariantMap row = common;
            row.insert(u"ACIKLAMA"_s, u"PEŞİNAT"_s);
            row.insert(u"ISLEM_SEKLI"_s, u"PEŞİNAT"_s);
            row.insert(u"TUTAR"_s, down);
            appendPlanRow(row);
        }
        // Numbers the descriptions from 1, leaving the down payment out: with "SENET" chosen the
        // second installment reads "SENET 2.TAKSİT".
        int k = 0;
        for (const auto &i : std::as_const(m_installments)) {
            QVariantMap row = common;
            row.insert(u"ACIKLAMA"_s, u"%1 %2.TAKSİT"_s.arg(islem).arg(++k));
            row.insert(u"ISLEM_SEKLI"_s, islem);
            row.insert(u"VADE_TARIHI"_s, i.date);
            row.insert(u"TUTAR"_s, i.amount);
            appendPlanRow(row);
        }
        // Reloads the plan once after all rows are posted, not after each one. An exception on the
        // way skips this step.
        m_parts.plan->requery();
    });
}

// The row is first stored with today as both dates, then put back into edit state so the user can
// go on typing in it. The grid takes the focus even if the insert failed.
void PaymentPlanPage::satirEkle()
{
    Application::guarded([&] {
        const QDate today = QDate::currentDate();
        appendPlanRow({{u"TARIH"_s, today}, {u"VADE_TARIHI"_s, today}});
        m_parts.plan->edit();
    });
    m_grid->setFocus();
}

// The dataset is first moved to the row shown as selected in the grid, so that the row removed is
// the one the user sees. If there is none, a message ends the command before any question is
// asked.
void PaymentPlanPage::satirSil()
{
    Dataset *plan = m_parts.plan;
    if (!ui::DataGrid::selectShownRow(plan)) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Silinecek kayıt bulunamadı."_s, ui::Icon::Information);
        return;
    }
    if (!ui::Dialogs::instance().question(this, u"Dikkat"_s, u"Kaydı silmek istiyor musunuz?"_s, ui::Icon::Warning))
        return;
    Application::guarded([&] { plan->remove(); });
}

void PaymentPlanPage::tumunuSil()
{
    Dataset *plan = m_parts.plan;
    if (!plan->isActive() || plan->isEmpty()) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Silinecek kayıt bulunamadı."_s, ui::Icon::Information);
        return;
    }
    if (!ui::Dialogs::instance().question(this, u"Dikkat"_s, u"Tümünü silmek istiyor musunuz?"_s,
                                          ui::Icon::Warning))
        return;
    Application::guarded([&] {
        // A pending edit is dropped first, as its row is about to be deleted anyway and should not
        // be posted on the way.
        if (plan->isEditing())
            plan->cancel();
        // Goes back to the first row before each removal, so the loop does not depend on where the
        // cursor lands after a delete. It ends when the dataset is empty, or at the first
        // exception.
        while (!plan->isEmpty()) {
            plan->first();
            plan->remove();
        }
    });
}

void PaymentPlanPage::excelAktar() { m_grid->exportToExcel(); }

} // namespace kv
