/*
 * Shows the price and amount of a quotation line, or the totals of the quotation, converted into
 * the currencies of the currency table. The constructor reads the figures and the document's rate
 * from the current row, rows() looks up the latest buying rate per currency and does the
 * arithmetic, and rateCaption() sums up in words which rates were used. A rate of 0 is the mark
 * for "no price" that runs through all three. The datasets used belong to the shared data module.
 */
#include "documents/Fiyat_Doviz.h"

#include "data/Currency.h"
#include "data/DisplayStyles.h"
#include "data/datamodul.h"
#include "runtime/Application.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// Goes through the local currency: with a document rate of 40, a price of 100 and a buying rate of
// 50, the result is 40 / 50 * 100 = 80; the lira row, whose rate is 1, shows 4000. Each currency
// costs one query. Rows come back sorted by currency code.
QList<TFrm_Fiyat_Doviz::Row> TFrm_Fiyat_Doviz::rows(double documentRate, double price, double amount)
{
    TFrm_DataModule *dm = Frm_DataModule;
    Dataset *doviz = dm->Tbl_Doviz;
    Dataset *kur = dm->Tbl_Fiyat_Doviz;
    // Remembered so that a currency table someone else has open is still open afterwards; it is
    // closed only when it was opened here.
    const bool wasOpen = doviz->isActive();
    if (!wasOpen)
        doviz->open();
    QList<Row> out;
    const int kod = doviz->fieldIndex(u"KOD"_s);
    for (int r = 0; r < doviz->rowCount(); ++r) {
        Row row;
        row.doviz = doviz->valueAt(r, kod).toString();
        // The same dataset serves every currency in turn, so it is closed before its SQL and
        // parameter are set again.
        kur->close();
        // The inner select finds the newest date of that currency alone, so currencies updated on
        // different days each get their own latest rate.
        kur->setSelectSql(u"select * from kur t1\nwhere ((KOD=:pr_kur) AND (tarih = (select max(tarih) from kur t2 "
                          "where t1.kod = t2.kod)))"_s);
        kur->setParam(u"pr_kur"_s, row.doviz);
        kur->open();
        const double dvalis = kur->isEmpty() ? 0.0 : kur->value(u"DVALIS"_s).toDouble();
        // The buying rate, whatever rate kind the documents use; the lira's is 1.
        row.kur = isLocalCurrency(row.doviz) ? 1.0 : qMax(dvalis, 0.0);
        // The lira keeps an invalid date, since its 1 does not come from the rate table;
        // rateCaption() relies on this to leave it out of the dates.
        if (dvalis > 0.0 && !isLocalCurrency(row.doviz))
            row.tarih = kur->value(u"TARIH"_s).toDate();
        if (row.hasRate() && documentRate > 0) {
            row.dovizFiyat = (documentRate / row.kur) * price;
            row.dovizTutar = (documentRate / row.kur) * amount;
        } else {
            // Makes hasRate() false, so the table shows "kur yok" and blank prices. A document
            // rate of 0 brings every row here, the lira's included.
            row.kur = 0;
        }
        out << row;
    }
    kur->close();
    if (!wasOpen)
        doviz->close();
    std::stable_sort(out.begin(), out.end(), [](const Row &a, const Row &b) { return a.doviz < b.doviz; });
    return out;
}

// Collects the distinct rate dates. One date is written into the sentence, several refer the
// reader to the date column, and none just ends the sentence.
QString TFrm_Fiyat_Doviz::rateCaption(const QList<Row> &rows)
{
    QList<QDate> days;
    bool missing = false;
    for (const Row &r : rows) {
        if (r.tarih.isValid()) {
            if (!days.contains(r.tarih))
                days << r.tarih;
        } else if (!r.hasRate()) {
            // Only a row with neither date nor rate counts as missing; the lira has no date but
            // does have a rate, so it does not trigger the note.
            missing = true;
        }
    }
    QString text = u"Kurlar: her dövizin kayıtlı en son Merkez Bankası döviz alış kuru"_s;
    if (days.size() == 1)
        text += u", %1 tarihli."_s.arg(days.first().toString(u"dd.MM.yyyy"_s));
    else if (days.size() > 1)
        text += u"; tarihleri \"Kur Tarihi\" sütununda."_s;
    else
        text += u'.';
    if (missing)
        text += u" Kuru kayıtlı olmayan dövizde fiyat gösterilmez."_s;
    return text;
}

TFrm_Fiyat_Doviz::TFrm_Fiyat_Doviz(Kind kind, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"TFrm_Fiyat_Doviz"_s);
    const bool line = kind == Line;
    setWindowTitle(line ? u"Diğer Döviz Cinsinden Ürün/Hizmet Fiyat Bilgisi"_s
                        : u"Diğer Döviz Cinsinden Teklif Toplam Fiyat Bilgisi"_s);
    auto *band = new QLabel(line ? u"Döviz Ürün/Hizmet Fiyat Bilgisi :"_s : u"Döviz Teklif Toplam Fiyat Bilgisi :"_s, this);
    band->setStyleSheet(u"background: #2b2b2b; color: white; font-weight: bold; font-size: 16px; padding: 6px;"_s);
    m_rateNote = new QLabel(this);
    m_rateNote->setObjectName(u"kurBilgisi"_s);
    m_rateNote->setWordWrap(true);
    m_table = new QTableWidget(0, 5, this);
    m_table->setHorizontalHeaderLabels({u"Döviz"_s, u"Kur"_s, line ? u"Birim Fiyat"_s : u"Toplam"_s,
                                        line ? u"Satır Toplam"_s : u"Genel Toplam"_s, u"Kur Tarihi"_s});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_count = new QLabel(this);
    auto *close = new QPushButton(u"Kapat"_s, this);
    close->setObjectName(u"Kapat"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    Dataset *source = line ? Frm_DataModule->Tbl_Teklif_Satir : Frm_DataModule->Tbl_Teklif;
    // A closed dataset or one without a current row yields 0 for each figure. The document rate is
    // then 0 too, and the table shows no prices instead of an error.
    const auto v = [&](const QString &f) {
        return source->isActive() && source->currentRow() >= 0 ? source->value(f).toDouble() : 0.0;
    };
    QList<Row> rows;
    // If reading the rates fails, rows stays empty and the window still opens, with an empty
    // table.
    Application::guarded([&] {
        rows = line ? TFrm_Fiyat_Doviz::rows(v(u"TEKLIF_KUR"_s), v(u"BIRIM_FIYAT"_s), v(u"SATIR_TOPLAM"_s))
                    : TFrm_Fiyat_Doviz::rows(v(u"UYGULANAN_KUR"_s), v(u"TOPLAM"_s), v(u"GENEL_TOPLAM"_s));
    });
    const NumberStyle &money = Frm_DataModule->styles.money;
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const Row &row = rows[r];
        // A valid colour also makes the cell bold; the default QColor is invalid and leaves the
        // text plain. Columns 1 to 3 are aligned right as numbers, the date column is centred.
        const auto cell = [&](int c, const QString &text, const QColor &colour = {}) {
            auto *item = new QTableWidgetItem(text);
            if (c == 4)
                item->setTextAlignment(Qt::AlignCenter);
            else if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (colour.isValid()) {
                item->setForeground(colour);
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            // The table takes ownership of the item. The row must already exist, which is why
            // setRowCount() comes before the loop.
            m_table->setItem(r, c, item);
        };
        cell(0, row.doviz);
        cell(1, row.hasRate() ? formatNumber(row.kur, u",0.000000 ;-,0.000000 "_s) : u"kur yok"_s);
        cell(2, row.hasRate() ? money.display(row.dovizFiyat) : QString(), QColor(0x80, 0, 0));
        cell(3, row.hasRate() ? money.display(row.dovizTutar) : QString(), QColor(0, 0, 0x80));
        cell(4, row.tarih.isValid() ? row.tarih.toString(u"dd.MM.yyyy"_s) : QString());
    }
    m_rateNote->setText(rateCaption(rows));
    m_count->setText(formatNumber(rows.size(), u",0"_s));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_count);
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(band);
    layout->addWidget(m_rateNote);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);
    ui::keepWindowSize(this, u"TFrm_Fiyat_Doviz"_s, {640, 380});
}

} // namespace kv
