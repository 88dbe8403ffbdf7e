#include "masterdata/Kur.h"

#include "data/DisplayStyles.h"
#include "data/datamodul.h"
#include "fb/Statement.h"
#include "masterdata/Doviz.h"
#include "masterdata/Internet.h"
#include "masterdata/ListDeletion.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "ui/Commands.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/Regional.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// An absent rate becomes a null QVariant, so the field is cleared rather than set to 0.
QVariant rateValue(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// The currency cell's editor: a drop-down of the defined currencies showing their
// names and storing their codes.
class CurrencyDelegate : public QStyledItemDelegate
{
public:
    CurrencyDelegate(Dataset *doviz, QObject *parent) : QStyledItemDelegate(parent), m_doviz(doviz) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(u"dovizSecim"_s);
        const int kod = m_doviz->fieldIndex(u"KOD"_s);
        const int tanim = m_doviz->fieldIndex(u"TANIM"_s);
        for (int r = 0; m_doviz->isActive() && r < m_doviz->rowCount(); ++r)
            combo->addItem(m_doviz->valueAt(r, tanim).toString(), m_doviz->valueAt(r, kod));
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // findData gives -1 for a code that is not among the defined currencies; the drop-down
        // then shows no selection and setModelData leaves the stored code alone.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toString()));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (!combo || combo->currentIndex() < 0)
            return;
        const QString code = combo->currentData().toString();
        // An unchanged choice writes nothing, so merely opening the editor does not change the
        // record.
        if (code == index.data(Qt::EditRole).toString())
            return;
        Application::guarded([&] { model->setData(index, code, Qt::EditRole); });
    }

private:
    Dataset *m_doviz;
};
} // namespace

TFrm_Kur::TFrm_Kur(QWidget *parent)
    : QDialog(parent), m_ds(Frm_DataModule->Tbl_Kur), m_doviz(Frm_DataModule->Tbl_Doviz),
      m_net(new RateDownloader(this))
{
    setObjectName(u"TFrm_Kur"_s);
    setWindowTitle(u"Döviz Kuru Girişi"_s);
    setModal(true);
    ui::keepWindowSize(this, u"TFrm_Kur"_s, {820, 520});

    m_date = new ui::DateEdit(this);
    auto *update = new QPushButton(u"İnternetten Güncelle"_s, this);
    auto *add = new QPushButton(u"Kayıt &Ekle"_s, this);
    auto *remove = new QPushButton(u"Kayıt &Sil"_s, this);
    auto *removeAll = new QPushButton(u"Tümünü Sil"_s, this);
    auto *define = new QPushButton(u"Döviz Tanımla"_s, this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Tarih"_s, this));
    top->addWidget(m_date);
    top->addWidget(update);
    top->addWidget(add);
    top->addWidget(remove);
    top->addWidget(removeAll);
    top->addWidget(define);
    top->addStretch();

    m_notice = new QLabel(
        u"ÖNEMLİ:\n"
        u"Alınan kurlar Merkez Bankası'nın bir önceki iş günü kapanış kurlarıdır. Kurları kaydetmeden "
        u"önce kontrol ediniz. Kurlar üzerinde değişiklik yapabilirisiniz.\n"
        u"Türkiye Cumhuriyet Merkez Bankası tarafından her gün 15:30 da gösterge niteliğindeki Döviz "
        u"Kurları duyurulmkatadır."_s,
        this);
    m_notice->setWordWrap(true);
    m_notice->setFrameShape(QFrame::StyledPanel);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(u"Kur"_s);
    const auto column = [](const QString &field, const QString &caption, int width, bool editable) {
        ui::DataGrid::Column c;
        c.field = field;
        c.caption = caption;
        c.width = width;
        c.editable = editable;
        return c;
    };
    // The currency is picked by its name; the code shows read-only beside it.
    ui::DataGrid::Column kod = column(u"KOD"_s, u"Döviz Tanım"_s, 200, true);
    kod.format = [this](const QVariant &v) {
        const QString code = v.toString();
        const QString name = currencyName(code);
        return name.isEmpty() ? code : name;
    };
    kod.footer = ui::GridFooter::Count;
    kod.footerFormat = u",0"_s;
    const auto rate = [&](const QString &field, const QString &caption) {
        ui::DataGrid::Column c = column(field, caption, 100, true);
        c.format = [](const QVariant &v) { return formatRate(v.toDouble()); };
        return c;
    };
    ui::DataGrid::Column tarih = column(u"TARIH"_s, u"Tarih"_s, 90, true);
    tarih.format = [](const QVariant &v) { return ui::formatDate(v); };
    m_grid->setDataset(m_ds);
    m_grid->datasetModel()->addAliasColumn(u"KODU"_s, u"KOD"_s);
    m_grid->setColumns({kod, column(u"KODU"_s, u"Kodu"_s, 60, false), rate(u"DVALIS"_s, u"Döviz Alış"_s),
                        rate(u"DVSATIS"_s, u"Döviz Satış"_s), rate(u"EFALIS"_s, u"Efektif Alış"_s),
                        rate(u"EFSATIS"_s, u"Efektif Satış"_s), tarih});
    m_currencyEditor = new CurrencyDelegate(m_doviz, this);

    QHBoxLayout *bottom = ui::saveCancelRow(this, &TFrm_Kur::kaydet, &TFrm_Kur::vazgec);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_notice);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    connect(update, &QPushButton::clicked, this, &TFrm_Kur::internettenGuncelle);
    connect(add, &QPushButton::clicked, this, &TFrm_Kur::kayitEkle);
    connect(remove, &QPushButton::clicked, this, &TFrm_Kur::kayitSil);
    connect(removeAll, &QPushButton::clicked, this, &TFrm_Kur::tumunuSil);
    connect(define, &QPushButton::clicked, this, &TFrm_Kur::dovizTanimla);
    connect(m_date, &ui::DateEdit::valueEdited, this, [this](const QVariant &v) {
        if (v.toDate().isValid())
            setDay(v.toDate());
    });

    Application::guarded([&] {
        if (!m_doviz->isActive())
            m_doviz->open();
    });
    setDay(QDate::currentDate());
}

TFrm_Kur::~TFrm_Kur()
{
    // The dataset comes from the data module and outlives this window, so an unfinished edit must
    // not stay behind in it.
    if (m_ds->isEditing())
        m_ds->cancel();
}

// Linear search over the loaded currencies. The result is empty when the dataset is closed or the
// code is unknown, and the grid then falls back to the code.
QString TFrm_Kur::currencyName(const QString &code) const
{
    if (!m_doviz->isActive())
        return {};
    const int kod = m_doviz->fieldIndex(u"KOD"_s);
    const int tanim = m_doviz->fieldIndex(u"TANIM"_s);
    for (int r = 0; r < m_doviz->rowCount(); ++r)
        if (m_doviz->valueAt(r, kod).toString() == code)
            return m_doviz->valueAt(r, tanim).toString();
    return {};
}

// Switches the grid to another day. The date box is set only when it shows something else, because
// the call may have come from an edit in that box. A record still being edited is posted before
// the dataset closes, so its changes are kept in the transaction.
void TFrm_Kur::setDay(const QDate &day)
{
    m_day = day;
    if (m_date->value().toDate() != day)
        m_date->setValue(day);
    Application::guarded([&] {
        if (m_ds->isEditing())
            m_ds->post();
        m_ds->close();
        // Only whole numbers go into the statement.
        m_ds->setSelectSql(u" select * from Kur DK where extract(day from DK.Tarih)="_s +
                           QString::number(day.day()) + u" and extract(month from DK.Tarih)="_s +
                           QString::number(day.month()) + u" and extract(year from DK.Tarih)="_s +
                           QString::number(day.year()));
        m_ds->open();
    });
    // The grid's columns are known once the rows are read.
    if (QTableView *v = m_grid->view(); v && m_grid->proxyModel()->columnOf(u"KOD"_s) >= 0)
        v->setItemDelegateForColumn(m_grid->proxyModel()->columnOf(u"KOD"_s), m_currencyEditor);
}

// Downloads the rates and merges them into the open day: a defined currency that already has a row
// is overwritten, one without a row is appended, and codes that are not defined are skipped. The
// results are only posted, so they can still be checked, corrected or discarded.
void TFrm_Kur::internettenGuncelle()
{
    // The download waits in an event loop during which m_day could change; the copy keeps the
    // request, the count and the written TARIH on one date.
    const QDate d = m_day;
    Application::guarded([&] {
        // A past day is requested from the archive; today or a later day takes the current rates.
        const QString path = d < QDate::currentDate() ? RateFeed::archivePath(d) : RateFeed::currentPath();
        // The whole file is read before anything is written: a bad file changes nothing.
        const QList<RateRow> rows = m_net->download(path);
        if (m_ds->isEditing())
            m_ds->post();

        // Counting in Tr_Liste includes rows that were posted but not yet committed. A count of 0
        // switches off the row search below, and each defined currency is appended.
        fb::Statement count(Frm_DataModule->IBDatabase, Frm_DataModule->Tr_Liste,
                            u"SELECT COUNT(*) FROM KUR WHERE TARIH = :D"_s);
        count.setParam(u"D"_s, d);
        count.executeSingleton();
        const bool updateMode = count.value(0).toLongLong() > 0;

        QSet<QString> defined;
        const int kodCol = m_doviz->fieldIndex(u"KOD"_s);
        for (int r = 0; r < m_doviz->rowCount(); ++r)
            defined.insert(m_doviz->valueAt(r, kodCol).toString());

        const int kurKod = m_ds->fieldIndex(u"KOD"_s);
        const int kurTarih = m_ds->fieldIndex(u"TARIH"_s);
        for (const RateRow &row : rows) {
            if (!defined.contains(row.code))
                continue;
            int found = -1;
            if (updateMode) {
                // TARIH can be edited in the grid, so a loaded row may carry another date; it
                // matches only when both code and date agree. The first match ends the search.
                for (int r = 0; r < m_ds->rowCount() && found < 0; ++r)
                    if (m_ds->valueAt(r, kurKod).toString() == row.code &&
                        m_ds->valueAt(r, kurTarih).toDate() == d)
                        found = r;
            }
            if (found >= 0) {
                m_ds->setCurrentRow(found);
                m_ds->edit();
            } else {
                m_ds->last();
                m_ds->append();
            }
            m_ds->setValue(u"TARIH"_s, d);
            m_ds->setValue(u"KOD"_s, row.code);
            // The two forex rates are written even when absent, which clears them, while absent
            // banknote rates are skipped: with no banknoteBuying in the feed, an EFALIS of 32.5
            // stays 32.5.
            m_ds->setValue(u"DVALIS"_s, rateValue(row.forexBuying));
            m_ds->setValue(u"DVSATIS"_s, rateValue(row.forexSelling));
            if (row.banknoteBuying)
                m_ds->setValue(u"EFALIS"_s, *row.banknoteBuying);
            if (row.banknoteSelling)
                m_ds->setValue(u"EFSATIS"_s, *row.banknoteSelling);
            m_ds->post();
        }
    });
}

void TFrm_Kur::kayitEkle()
{
    if (!ui::granted(this, Rights::canAdd()))
        return;
    Application::guarded([&] {
        if (m_ds->isEditing())
            m_ds->post();
        m_ds->last();
        m_ds->append();
        m_ds->setValue(u"TARIH"_s, QDate::currentDate());
        // The row is posted with only TARIH filled; its currency and rates are then entered in the
        // grid.
        m_ds->post();
        m_grid->setFocus();
    });
}

void TFrm_Kur::kayitSil()
{
    if (!ui::granted(this, Rights::canDelete()))
        return;
    deleteShownRow(this, m_ds);
}

void TFrm_Kur::tumunuSil()
{
    if (!ui::granted(this, Rights::canDelete()))
        return;
    if (ui::nothingToDelete(this, m_ds) || !ui::confirmDelete(this, u"Kayıtları silmek istiyor musunuz?"_s))
        return;
    Application::guarded([&] {
        if (m_ds->isEditing())
            m_ds->cancel();
        // Removing the first row until none is left empties the loaded rows only; with three rows
        // the loop runs three times. Nothing is committed here, so vazgec can still bring them
        // back.
        while (!m_ds->isEmpty()) {
            m_ds->first();
            m_ds->remove();
        }
        m_ds->requery();
    });
}

void TFrm_Kur::dovizTanimla()
{
    if (!ui::granted(this, Rights::canAdd()))
        return;
    // The grid works out the names when it displays the cells, so refreshing the display is enough
    // and the rates need no re-read.
    TFrm_Doviz doviz(this);
    ui::ModalOpener::exec(&doviz);
    m_grid->refreshDisplay(); // names may have changed
}

void TFrm_Kur::kaydet() { Application::saveAndClose(this, m_ds); }

void TFrm_Kur::vazgec() { Application::discardAndClose(this, m_ds); }

void TFrm_Kur::reject()
{
    vazgec();
}

} // namespace kv
