/*
 * Shows quotations whose date column falls in the period of the chosen tab, with commands that
 * work on the shown row. The constructor, a tab change, setTab, the first show and a successful
 * command lead to build(), which composes the SQL, binds the dates and reopens the dataset the
 * grid displays. The flag m_reminders, derived from the date column, decides the extra column, the
 * copy command, the status condition and whether reading starts in the constructor. Closing stores
 * the grid layout before the dataset is closed.
 */
#include "followup/QuotationFollowUp.h"

#include "data/Clock.h"
#include "data/DisplayStyles.h"
#include "data/datamodul.h"
#include "documents/TeklifKomutlari.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "ui/Commands.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Icons.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// A null value or one that is no date gives an empty text, because an invalid QDate formats as
// nothing.
QString dateText(const QVariant &v) { return v.toDate().toString(u"dd.MM.yyyy"_s); }

std::function<QString(const QVariant &)> pattern(const QString &p)
{
    return [p](const QVariant &v) { return formatNumber(v.toDouble(), p); };
}

// Both lists share these columns; the reminder list also shows its reminder date in red and the
// validity date in blue. Amounts are summed per PARA_BIRIMI, so 100 in one currency and 50 in
// another stay two totals instead of becoming 150.
QList<ui::GridColumn> columns(bool reminders)
{
    using ui::GridBand;
    constexpr Qt::Alignment center = Qt::AlignCenter;
    QList<ui::GridColumn> cols = {
        {.field = u"TEKLIF_SON_DURUM"_s, .caption = u"Son Durum"_s, .width = 120, .band = GridBand::Left,
         .footer = ui::GridFooter::Count, .footerFormat = u",0"_s,
         .icon = [](const QVariant &v) { return ui::quotationStatusIcon(v.toString()); }},
        {.field = u"GUN"_s, .caption = u"Gün"_s, .width = 40, .band = GridBand::Left, .alignment = center},
        {.field = u"AY"_s, .caption = u"Ay"_s, .width = 40, .band = GridBand::Left, .alignment = center},
        {.field = u"YIL"_s, .caption = u"Yıl"_s, .width = 50, .band = GridBand::Left, .alignment = center},
        {.field = u"GECERLILIK_TARIHI"_s, .caption = u"Geçerlilik Tarihi"_s, .width = 100, .format = dateText,
         .alignment = center, .foreground = reminders ? QColor(Qt::blue) : QColor()},
        {.field = u"GECEN_GUN"_s, .caption = u"Geçen Gün"_s, .width = 75, .format = pattern(u",0 Gün"_s)},
        {.field = u"EVRAK_NO"_s, .caption = u"Teklif No"_s, .width = 90},
        {.field = u"UNVANI"_s, .caption = u"Müşteri Adı/Ünvanı"_s, .width = 230},
        {.field = u"TEKLIF_TIPI"_s, .caption = reminders ? u"Teklif Tİpi"_s : u"Teklif Tipi"_s, .width = 100},
        {.field = u"TEKLIFIN_KONUSU"_s, .caption = u"Teklifin Konusu"_s, .width = 180},
        {.field = u"ONLARDAN_ILGILI"_s, .caption = u"İlgili Kişi"_s, .width = 120},
        {.field = u"SATIS_TEMSILCISI"_s, .caption = u"Teklifi Hazırlayan"_s, .width = 130},
        {.field = u"PARA_BIRIMI"_s, .caption = u"Para Birimi"_s, .width = 70, .band = GridBand::Right,
         .alignment = center},
        {.field = u"GENEL_TOPLAM"_s, .caption = u"Teklif Tutarı"_s, .width = 110, .band = GridBand::Right,
         .format = pattern(u",0.00 ;-,0.00 "_s), .footer = ui::GridFooter::Sum, .footerFormat = u",0.00"_s,
         .sumPer = u"PARA_BIRIMI"_s},
    };
    // Index 1 places the reminder date right after the status, ahead of the day, month and year
    // columns of the same left band.
    if (reminders)
        cols.insert(1, {.field = u"HATIRLATMA"_s, .caption = u"Hatırlatma"_s, .width = 85, .band = GridBand::Left,
                        .format = dateText, .alignment = center, .foreground = QColor(Qt::red)});
    return cols;
}

} // namespace

// The stem gives both the dataset name and the object name: "Hatirlatma" leads to Tbl_Hatirlatma
// and TFrm_Hatirlatma. The object name is also the key the grid layout is restored and stored
// under, so changing a stem parts the page from its stored layout.
QuotationFollowUp::QuotationFollowUp(const QString &stem, const QString &dateColumn, const QString &title,
                                     const QString &due, QWidget *parent)
    : QWidget(parent), m_list(Frm_DataModule->dataset(u"Tbl_"_s + stem)), m_dateColumn(dateColumn),
      m_reminders(dateColumn == u"HATIRLATMA"_s)
{
    setObjectName(u"TFrm_"_s + stem);

    auto *picture = new QLabel(this);
    picture->setPixmap(style()
                           ->standardIcon(m_reminders ? QStyle::SP_MessageBoxInformation
                                                      : QStyle::SP_MessageBoxWarning)
                           .pixmap(32, 32));
    auto *heading = new QLabel(title, this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    heading->setFont(f);
    auto *texts = new QVBoxLayout;
    texts->addWidget(heading);
    texts->addWidget(new QLabel(u"Bu ekranda %1 gelen teklifleri inceleye bilirsiniz."_s.arg(due), this));

    auto *header = new QHBoxLayout;
    header->addWidget(picture);
    header->addLayout(texts);
    header->addStretch();
    ui::addCommand(this, header, u"Teklif Düzenle"_s, &QuotationFollowUp::teklifDuzenle);
    ui::addCommand(this, header, u"Teklif İncele"_s, &QuotationFollowUp::teklifIncele);
    if (m_reminders)
        ui::addCommand(this, header, u"Teklifi Kopyala"_s, &QuotationFollowUp::teklifKopyala);
    ui::addCommand(this, header, u"Excel'e Aktar"_s, &QuotationFollowUp::excelAktar);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(u"Tarih"_s);
    // The order must match the Tab enum and the conditions array in build(), which both go by the
    // tab's index.
    for (const QString &t : {u"Bu Gün"_s, u"Yarın"_s, u"Bir Haftalık"_s, u"Süresi Geçenler"_s, u"Tekliflerin Tümü"_s})
        m_tabs->addTab(t);
    // Connected after the tabs are added: the first tab added to an empty bar becomes current and
    // emits currentChanged, which would run build() before m_grid is set.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { Application::guarded([this] { build(); }); });

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(objectName());
    m_grid->setDataset(m_list);
    m_grid->setColumns(columns(m_reminders));
    // Every second row in the light information-tip colour.
    for (ui::GridBand band : {ui::GridBand::Left, ui::GridBand::Middle, ui::GridBand::Right})
        if (QTableView *v = m_grid->view(band)) {
            QPalette p = v->palette();
            p.setColor(QPalette::AlternateBase, QColor(0xff, 0xff, 0xe1));
            v->setPalette(p);
            v->setAlternatingRowColors(true);
        }
    connect(m_grid, &ui::DataGrid::rowActivated, this, &QuotationFollowUp::teklifDuzenle);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(header);
    layout->addWidget(m_tabs);
    layout->addWidget(m_grid, 1);
    // Comes after setColumns(), so the stored layout meets the columns it describes.
    m_grid->restoreLayoutFromSettings(objectName());
    // The validity list is read when it is shown, the reminder list now.
    if (m_reminders)
        Application::guarded([this] { build(); });
}

int QuotationFollowUp::tab() const { return m_tabs->currentIndex(); }

// Causes one read either way. setCurrentIndex() emits nothing when the index stays the same, so
// that case calls build() directly; otherwise the signal does it. An index outside the bar is
// ignored by QTabBar and reads nothing.
void QuotationFollowUp::setTab(int tab)
{
    if (tab == m_tabs->currentIndex())
        Application::guarded([this] { build(); });
    else
        m_tabs->setCurrentIndex(tab);
}

void QuotationFollowUp::build()
{
    // Set before the read, so a read that fails also counts and showEvent() does not start a
    // second one.
    m_built = true;
    // The date condition of each tab, in the tabs' order.
    static const QString conditions[] = {u" AND %1 = :BUGUN"_s, u" AND %1 = :YARIN"_s,
                                         u" AND %1 BETWEEN :BUGUN AND :HAFTA"_s, u" AND %1 < :BUGUN"_s, QString()};
    // The outer join keeps a quotation whose customer card is not found; its name is then null.
    QString sql = u"select TEKLIF.*, rehber.unvani from teklif"
                  " left outer join rehber on (teklif.cari_kart_id = rehber.id) where REVIZYON=0"_s;
    if (!m_reminders)
        sql += u" AND TEKLIF_SON_DURUM IN ('BEKLEMEDE' ,'ONAYLANDI','GÖNDERİLDİ')"_s;
    // With no current tab the index is -1, which qBound turns into 0, the first tab. The last
    // entry is empty, so that tab adds no date test.
    if (const QString &condition = conditions[qBound(0, tab(), int(Tumu))]; !condition.isEmpty())
        sql += condition.arg(m_dateColumn);
    // Kept in a variable so that the condition and its parameter go together: TEMSILCI is bound
    // only when the statement contains it.
    const bool ownOnly = Rights::seesOnlyOwnDocuments();
    if (ownOnly)
        sql += u" AND SATIS_TEMSILCISI = :TEMSILCI"_s;
    sql += u" ORDER BY "_s + m_dateColumn;

    Dataset *list = m_list;
    list->close();
    list->setSelectSql(sql);
    // Read once so that the three dates belong to the same day. With today 27 February 2023, YARIN
    // is 28 February and HAFTA is 6 March; BETWEEN includes both ends, so the weekly tab covers
    // eight dates. The three are set whichever tab is chosen, though a tab's condition uses two of
    // them at most.
    const QDate today = Clock::today();
    list->setParam(u"BUGUN"_s, today);
    list->setParam(u"YARIN"_s, today.addDays(1));
    list->setParam(u"HAFTA"_s, today.addDays(7));
    if (ownOnly)
        list->setParam(u"TEMSILCI"_s, Rights::fullName());
    list->open();
    // Shown by validity date until the user sorts otherwise.
    if (m_grid->sortField().isEmpty())
        m_grid->sortBy(u"GECERLILIK_TARIHI"_s);
}

// Tells the user itself when there is no row, so a caller just stops on false.
bool QuotationFollowUp::anyRow()
{
    if (ui::DataGrid::selectShownRow(m_list))
        return true;
    ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Kayıt bulunumadı !"_s, ui::Icon::Information);
    return false;
}

// The command is not called without a row, and the list is read again only when it returns true.
// The reread uses the tab current at that moment, so an edited quotation may leave the list.
void QuotationFollowUp::run(bool (*command)(QWidget *, Dataset *))
{
    if (anyRow() && command(this, m_list))
        Application::guarded([this] { build(); });
}

void QuotationFollowUp::teklifDuzenle() { run(&teklif::teklifDuzenle); }

void QuotationFollowUp::teklifIncele() { run(&teklif::teklifIncele); }

void QuotationFollowUp::teklifKopyala() { run(&teklif::teklifKopyala); }

void QuotationFollowUp::excelAktar() { m_grid->exportToExcel(); }

void QuotationFollowUp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Already true for the reminder list, which the constructor reads, and after a setTab() made
    // before the first show.
    if (!m_built)
        Application::guarded([this] { build(); });
}

void QuotationFollowUp::closeEvent(QCloseEvent *event)
{
    // The filter is dropped before the layout is stored, so the stored layout cannot carry it over
    // to the next opening.
    m_grid->clearFilter();
    m_grid->storeLayoutToSettings(objectName());
    Application::guarded([this] { m_list->close(); });
    event->accept();
}

} // namespace kv
