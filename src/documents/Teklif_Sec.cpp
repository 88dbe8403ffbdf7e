/*
 * Lists the quotation lines of the current order's customer and copies chosen ones into that
 * order. The constructor opens Tbl_Teklif_Sec for the customer in Tbl_Siparis, so the order must
 * be open and positioned before the window is created. seciliAktar() takes the focused line and
 * tumunuAktar() the lines shown in the grid; both end in transfer(), which appends a line, writes
 * the quotation's values with two triggers off and posts again with them on. A history::Batch
 * surrounds each run, and writeSummary() closes it with the number of lines per quotation.
 */
#include "documents/Teklif_Sec.h"

#include "data/Currency.h"
#include "data/History.h"
#include "data/TriggerSwitch.h"
#include "data/datamodul.h"
#include "fb/Error.h"
#include "runtime/Application.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Icons.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

TFrm_DataModule *dm() { return Frm_DataModule; }

// Both the grid's object name and the settings key of its layout.
const QString kLayout = u"TeklifSec"_s;

// The quotation line's columns that the order line takes as they are.
const QStringList kCopied = {u"BIRIM"_s,       u"STOK_KODU"_s,  u"STOK_ADI"_s,   u"MIKTAR"_s,   u"STOK_FIYAT"_s,
                             u"KUR"_s,         u"PARA_BIRIMI"_s, u"KDV_ORANI"_s, u"ISK_1"_s,
                             u"ISK_2"_s,       u"ISK_3"_s,      u"BIRIM_AGIRLIK"_s, u"OZEL_ALAN_1"_s, u"OZEL_ALAN_2"_s,
                             u"OZEL_ALAN_3"_s, u"OZEL_ALAN_4"_s, u"OZEL_ALAN_5"_s, u"OZEL_ALAN_6"_s, u"NOTLAR"_s};

// The condition on Teklif.REVIZYON also drops lines whose quotation is missing, despite the outer
// join. The quotation's currency is renamed to TEKLIF_PARA because Teklif_Satir.* brings a
// PARA_BIRIMI of its own, and the grid shows both. The order keeps the lines of one quotation
// together in their own sequence.
QString selectSql()
{
    return u"select teklif.tarih, teklif.evrak_no, teklif.teklifin_konusu, teklif.teklif_tipi, "
           "teklif.teklif_son_durum, teklif.para_birimi AS TEKLIF_PARA, teklif.onlardan_ilgili, "
           "teklif.satis_temsilcisi, teklif.gecerlilik_tarihi, teklif.KABUL_TARIHI, teklif.gecen_gun, teklif.gun, "
           "teklif.ay, teklif.yil, teklif.revizyon, teklif.revizyon_id, teklif.proje_adi, "
           "teklif.teslim_tarihi AS TEKLIF_TESLIM_TARIHI, doviz.doviz_simge, rehber.unvani, rehber.tel_no_1, "
           "rehber.faks_no, rehber.gsm_no, rehber.adres_1, rehber.adres_2, rehber.email, rehber.il, rehber.ilce, "
           "Teklif_Satir.* from Teklif_Satir "
           "left outer join rehber on (teklif_satir.cari_kart_id = rehber.id) "
           "left outer join doviz on (teklif_satir.para_birimi = doviz.kod) "
           "left outer join teklif on (teklif_satir.teklif_id = teklif.id) "
           "where  Teklif.REVIZYON=0 and Teklif_Satir.cari_kart_id=:P4 "
           "ORDER BY teklif.tarih, teklif.id, teklif_satir.sira"_s;
}

ui::GridColumn col(const QString &field, const QString &caption, int width,
                   std::function<QString(const QVariant &)> format = {})
{
    ui::GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.format = std::move(format);
    return c;
}

// A null value becomes an invalid QDate, whose text is empty, so missing dates show as blank
// cells.
QString date(const QVariant &v) { return v.toDate().toString(u"dd.MM.yyyy"_s); }

std::function<QString(const QVariant &)> number(const QString &pattern)
{
    return [pattern](const QVariant &v) { return formatNumber(v.toDouble(), pattern); };
}

} // namespace

// Converts a unit price between the currencies of quotation and order. A price of 100 at rate 30
// going to a currency at rate 40 becomes 100 * 30 / 40 = 75; going to the local currency it
// becomes 3000. A null price or a blank currency on either side returns the price unconverted.
QVariant TFrm_Teklif_Sec::transferredPrice(const QVariant &price, const QString &fromCurrency, const QVariant &fromRate,
                                           const QString &toCurrency, const QVariant &toRate)
{
    // The same currency: the price as it is. Another: through TL at the two documents'
    // applied rates, never without a rate.
    if (price.isNull() || fromCurrency.trimmed() == toCurrency.trimmed() || fromCurrency.trimmed().isEmpty()
        || toCurrency.trimmed().isEmpty())
        return price;
    // The local currency counts as 1 whatever rate is stored with it. An absent rate becomes 0,
    // which the check below refuses.
    const auto rateOf = [](const QString &currency, const QVariant &rate) {
        return isLocalCurrency(currency) ? 1.0 : (rate.isNull() ? 0.0 : rate.toDouble());
    };
    const double from = rateOf(fromCurrency, fromRate);
    const double to = rateOf(toCurrency, toRate);
    // A zero rate would turn the price into zero on the quotation's side and divide by zero on the
    // order's side, so the transfer stops with a message. If both rates are missing, the
    // quotation's is named first.
    if (from <= 0 || to <= 0) {
        const QString missing = from <= 0 ? fromCurrency.trimmed() : toCurrency.trimmed();
        throw fb::Error(u"%1 kuru bilinmiyor: %2 teklifin fiyatı %3 siparişe kursuz çevrilemez. %4 "
                        "belgenin \"Uygulanan Kur\" alanını doldurun."_s.arg(
                            missing, fromCurrency.trimmed(), toCurrency.trimmed(),
                            from <= 0 ? u"Önce teklifin"_s : u"Önce siparişin"_s));
    }
    return price.toDouble() * from / to;
}

TFrm_Teklif_Sec::TFrm_Teklif_Sec(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"TFrm_Teklif_Sec"_s);
    setWindowTitle(u"Teklif Ürün/Hizmet Seçim"_s);
    ui::keepWindowSize(this, u"TFrm_Teklif_Sec"_s, {980, 520});
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(kLayout);
    m_grid->setDataset(dm()->Tbl_Teklif_Sec);
    // Built separately because it needs an icon function, which col() does not take.
    ui::GridColumn durum = col(u"TEKLIF_SON_DURUM"_s, u"Son Durum"_s, 120);
    durum.icon = [](const QVariant &v) { return ui::quotationStatusIcon(v.toString()); };
    const auto money = number(u",0.00 ;-,0.00 "_s);
    m_grid->setColumns({
        col(u"GUN"_s, u"Gün"_s, 40),
        col(u"AY"_s, u"Ay"_s, 40),
        col(u"YIL"_s, u"Yıl"_s, 50),
        durum,
        col(u"EVRAK_NO"_s, u"Teklif No"_s, 90),
        col(u"TARIH"_s, u"Tarih"_s, 85, date),
        col(u"TEKLIFIN_KONUSU"_s, u"Teklifin Konusu"_s, 180),
        col(u"GECERLILIK_TARIHI"_s, u"Geçerlilik Tarihi"_s, 95, date),
        col(u"GECEN_GUN"_s, u"Geçen Gün"_s, 70),
        col(u"SATIS_TEMSILCISI"_s, u"Satış Temsilcisi"_s, 120),
        col(u"TEKLIF_PARA"_s, u"Para Birimi"_s, 70),
        col(u"SATIR_TOPLAM"_s, u"Satır Toplam"_s, 100, money),
        col(u"TEKLIF_TIPI"_s, u"Teklif Tipi"_s, 90),
        col(u"PROJE_ADI"_s, u"Proje Adı"_s, 120),
        col(u"MIKTAR"_s, u"Miktar"_s, 70, number(u",0.##"_s)),
        col(u"BIRIM"_s, u"Birim"_s, 50),
        col(u"STOK_FIYAT"_s, u"Stok Fiyat"_s, 90, money),
        col(u"PARA_BIRIMI"_s, u"Para Birimi"_s, 70),
        col(u"BIRIM_FIYAT"_s, u"Birim Fiyat"_s, 90, number(UnitPricePattern)),
        col(u"ISK_1"_s, u"İsk.1"_s, 50, number(u",0.00"_s)),
        col(u"ISK_2"_s, u"İsk.2"_s, 50, number(u",0.00"_s)),
        col(u"ISK_3"_s, u"İsk.3"_s, 50, number(u",0.00"_s)),
        col(u"KDV_ORANI"_s, u"Kdv Oranı"_s, 60, number(u",0"_s)),
        col(u"STOK_ADI"_s, u"Ürün/Hizmet Adı"_s, 200),
        col(u"STOK_KODU"_s, u"Ürün Kodu"_s, 90),
        col(u"KDV_MATRAH"_s, u"Kdv Matrah"_s, 100, money),
        col(u"TUTAR"_s, u"Tutar"_s, 100, money),
        col(u"TEKLIF_TESLIM_TARIHI"_s, u"Teslim Tarihi"_s, 90, date),
        col(u"KABUL_TARIHI"_s, u"Teklif Kabul Tarihi"_s, 110, date),
    });
    const auto button = [this](const QString &caption, void (TFrm_Teklif_Sec::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(button(u"Seçili Ürünü\r\nAktar"_s, &TFrm_Teklif_Sec::seciliAktar));
    buttons->addWidget(button(u"Tümünü \r\nAktar"_s, &TFrm_Teklif_Sec::tumunuAktar));
    buttons->addStretch();
    buttons->addWidget(button(u"Kapat"_s, &TFrm_Teklif_Sec::kapat));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // The statement is replaced while the dataset is closed, and P4 is set afterwards because it
    // belongs to the new text. The customer is read once here, so the list does not follow a later
    // change of the order's customer.
    Application::guarded([] {
        Dataset *list = dm()->Tbl_Teklif_Sec;
        list->close();
        list->setSelectSql(selectSql());
        list->setParam(u"P4"_s, dm()->Tbl_Siparis->value(u"CARI_KART_ID"_s));
        dm()->IBTransaction1.commitRetaining(); // what others committed until now
        list->open();
    });
}

// Tbl_Teklif_Sec belongs to the data module and outlives this window, so it is closed here
// explicitly.
TFrm_Teklif_Sec::~TFrm_Teklif_Sec()
{
    Application::guarded([] { dm()->Tbl_Teklif_Sec->close(); });
}

// Show events can come more than once in a window's life. The flag limits the restore to the
// first, so column changes made since then are not overwritten.
void TFrm_Teklif_Sec::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Holding Shift while opening skips the stored layout and leaves the columns as the
    // constructor defined them.
    if (!ui::Keyboard::shiftHeld())
        m_grid->restoreLayoutFromSettings(kLayout);
}

// QDialog leads accept, reject and closing the window through done(), so the layout is stored on
// each of these ways out. With Shift held the stored layout stays as it was.
void TFrm_Teklif_Sec::done(int r)
{
    if (!ui::Keyboard::shiftHeld())
        m_grid->storeLayoutToSettings(kLayout);
    m_grid->clearFilter();
    QDialog::done(r);
}

// Copies one record of Tbl_Teklif_Sec, given by its index, to the end of the order. whileOff runs
// once the copied values are posted and before the triggers return. With reread false the caller
// must read the lines again itself, as transferRows() does.
void TFrm_Teklif_Sec::transfer(int row, const std::function<void()> &whileOff, bool reread)
{
    TFrm_DataModule *d = dm();
    Dataset *from = d->Tbl_Teklif_Sec;
    Dataset *order = d->Tbl_Siparis;
    Dataset *lines = d->Tbl_Siparis_Satir;
    // Reads by row index, so the copy does not depend on where the list's cursor stands.
    const auto source = [&](const QString &f) { return from->valueAt(row, from->fieldIndex(f)); };
    // The new line takes its keys, rate and currency from the order, so pending edits of the order
    // and its lines are posted first.
    if (order->isEditing())
        order->post();
    if (lines->isEditing())
        lines->post();
    // Calculated before the append on purpose: when a rate is missing this throws, and no
    // half-filled line is left in the order.
    const QVariant price = transferredPrice(source(u"BIRIM_FIYAT"_s), source(u"TEKLIF_PARA_BIRIMI"_s).toString(),
                                            source(u"TEKLIF_KUR"_s), order->value(u"PARA_BIRIMI"_s).toString(),
                                            order->value(u"UYGULANAN_KUR"_s));
    // 1. The keys, so that the line gets its place and its product.
    lines->last();
    lines->append();
    lines->setValue(u"SIPARIS_ID"_s, order->value(u"ID"_s));
    lines->setValue(u"CARI_KART_ID"_s, order->value(u"CARI_KART_ID"_s));
    lines->setValue(u"SIPARIS_KUR"_s, order->value(u"UYGULANAN_KUR"_s));
    lines->setValue(u"SIPARIS_PARA_BIRIMI"_s, order->value(u"PARA_BIRIMI"_s));
    lines->setValue(u"TARIH"_s, order->value(u"TARIH"_s));
    lines->setValue(u"STOK_KART_ID"_s, source(u"STOK_KART_ID"_s));
    lines->post();
    // Brings in what the database filled in during the insert before the row is edited again.
    lines->refreshRow();
    {
        // 2.-3. The quotation's values as they are, the computations off for this
        // connection only (on again also when the copy fails).
        TriggersOff off(*d->Tbl_Tmp1, {u"T_SIPARIS_SATIR_BI"_s, u"T_SIPARIS_SATIR_BU"_s});
        lines->edit();
        for (const QString &f : kCopied)
            lines->setValue(f, source(f));
        // These two stand outside kCopied, since one changes its column name on the way and the
        // other carries the converted price.
        lines->setValue(u"SIPARIS_STOK_FIYAT"_s, source(u"TEKLIF_STOK_FIYAT"_s));
        lines->setValue(u"BIRIM_FIYAT"_s, price);
        lines->post();
        if (whileOff)
            whileOff();
        // Must come before postAgain(): that post is there to have the triggers compute the line,
        // which they cannot do while they are off.
        off.restore();
    }
    // 4. Computed once more with the order's rate, and counted in the order's totals.
    lines->postAgain();
    if (!reread)
        return;
    lines->refreshRow();
    const QVariant id = lines->value(u"ID"_s);
    // A requery loses the position, so the new line's ID is taken beforehand and searched for
    // afterwards.
    lines->requery();
    lines->locate(u"ID"_s, id);
}

// Moves the focused line. The batch is opened before the transfer, so that the line's changes fall
// within it.
void TFrm_Teklif_Sec::seciliAktar()
{
    const int row = m_grid->currentRecord();
    if (row < 0) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Kayıt bulunamadı !"_s, ui::Icon::Information);
        return;
    }
    Application::guarded([&] {
        history::Batch batch(*dm()->Tbl_Tmp1);
        transfer(row);
        writeSummary(batch, {row});
    });
}

// Counts the transferred lines per quotation number, in the order in which the numbers first
// appear. Rows from quotations A, A and B give A with 2 and B with 1, recorded as one entry for
// the order.
void TFrm_Teklif_Sec::writeSummary(history::Batch &batch, const QList<int> &rows)
{
    Dataset *from = dm()->Tbl_Teklif_Sec;
    const int number = from->fieldIndex(u"EVRAK_NO"_s);
    QList<QPair<QString, int>> sources;
    for (int row : rows) {
        const QString n = from->valueAt(row, number).toString();
        auto it = std::find_if(sources.begin(), sources.end(), [&](const auto &s) { return s.first == n; });
        if (it == sources.end())
            sources.append({n, 1});
        else
            ++it->second;
    }
    batch.finish(*dm()->Tbl_Tmp, u"SIPARIS"_s, dm()->Tbl_Siparis->value(u"ID"_s),
                 history::linesFrom(u"Teklif"_s, sources));
}

// Works on the records the grid currently shows, so a filter set by the user limits what is
// transferred.
void TFrm_Teklif_Sec::tumunuAktar()
{
    const QList<int> rows = m_grid->shownRecords();
    if (rows.isEmpty()) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Kayıt bulunamadı !"_s, ui::Icon::Information);
        return;
    }
    // Two steps a line: its own values in (the computations off), then computed.
    const auto progress = ui::Dialogs::instance().progress(this, u"Satırlar aktarılıyor..."_s, 2 * rows.size());
    // Counts steps, not lines: with 5 rows the bar runs to 10.
    qint64 done = 0;
    Application::guarded([&] {
        transferRows(rows, [&] {
            progress->setValue(++done);
            return !progress->cancelled();
        });
    });
}

// Transfers the rows in turn until step returns false. Lines already brought over stay in the
// order after a cancel.
void TFrm_Teklif_Sec::transferRows(const QList<int> &rows, const std::function<bool()> &step)
{
    Dataset *lines = dm()->Tbl_Siparis_Satir;
    Dataset *order = dm()->Tbl_Siparis;
    // The order and its lines are read once at the end, not after every line.
    const bool refreshed = lines->refreshesMasterAfterPost();
    lines->setRefreshMasterAfterPost(false);
    // Runs on normal exit and on an exception, so the setting comes back and the screen shows the
    // lines that did arrive.
    const auto restore = qScopeGuard([&] {
        lines->setRefreshMasterAfterPost(refreshed);
        lines->requery();
        order->refreshRow();
    });
    // The transfer is one line of the order's history, however many lines it brings.
    history::Batch batch(*dm()->Tbl_Tmp1);
    // Holds the rows whose transfer has finished, so after a cancel the summary counts those and
    // not the whole selection.
    QList<int> done;
    for (int row : rows) {
        bool go = true;
        // A cancel noticed in the middle of a line is just remembered in go; transfer() still
        // switches the triggers on and computes the line, so no uncomputed line stays behind.
        transfer(row, [&] { go = step(); }, false);
        done << row;
        // After a cancel in the first step the second is not asked; otherwise it reports the
        // computed line and may stop the loop.
        if (!go || !step())
            break;
    }
    writeSummary(batch, done);
}

// Accepting leads to done(), where the layout is stored.
void TFrm_Teklif_Sec::kapat() { accept(); }

} // namespace kv
