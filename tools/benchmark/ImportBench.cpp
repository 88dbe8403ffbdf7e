/*
 * Times a product import from a workbook against a bare insert loop over the same rows.
 * measureImport builds the rows in memory, writes them to a sheet, connects, runs both paths once
 * on a small sample, then alternates them and finally deletes the added rows. kColumns holds the
 * steps together: the sheet header, the SQL parameters and the import mapping are generated from
 * it, and the values in productRows have to follow its order.
 */
#include "ImportBench.h"

#include "ListBench.h"

#include "data/datamodul.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "masterdata/ExcelImport.h"
#include "sheet/Sheet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// The product columns a supplier's price list fills, in sheet order.
const QStringList kColumns = {u"STOK_KODU"_s,    u"STOK_ADI"_s,          u"BIRIM"_s,      u"KDV_ORANI"_s,
                              u"LISTE_FIYAT"_s,  u"LISTE_FIYAT_DOVIZ"_s, u"ALIS_FIYAT"_s, u"ALIS_FIYAT_DOVIZ"_s,
                              u"SATIS_FIYAT"_s,  u"SATIS_FIYAT_DOVIZ"_s, u"MARKA"_s,      u"MODEL"_s};

// Values depend on the row index alone, so every call with the same count gives identical data.
QList<QVariantList> productRows(int rows)
{
    const QStringList currencies = {u"TL"_s, u"USD"_s, u"EUR"_s};
    QList<QVariantList> out;
    out.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // Runs from 10.00 to 259.00 and starts over after 997 rows. For i = 4 the price is 11.00,
        // which makes the list price 13.20 and the purchase price 8.80.
        const double price = 10.0 + (i % 997) * 0.25;
        // The first row gets the code AKT-000001. measureImport deletes by this prefix at the end,
        // so the two must change together.
        out << QVariantList{u"AKT-%1"_s.arg(i + 1, 6, 10, QChar(u'0')),
                            u"Çelik bağlantı parçası %1"_s.arg(i + 1),
                            u"Adet"_s,
                            20.0,
                            price * 1.2,
                            currencies[i % 3],
                            price * 0.8,
                            currencies[(i + 1) % 3],
                            price,
                            currencies[i % 3],
                            u"Marka %1"_s.arg(i % 50),
                            u"Model %1"_s.arg(i % 400)};
    }
    return out;
}

void writeSheet(const QString &path, const QList<QVariantList> &rows)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        throw fb::Error(u"Çalışma kitabı yazılamadı: %1"_s.arg(path));
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    for (int c = 0; c < kColumns.size(); ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), kColumns[c].toUtf8().constData(), nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < kColumns.size(); ++c) {
            const QVariant &v = rows[r][c];
            const auto row = static_cast<lxw_row_t>(r + 1);
            const auto col = static_cast<lxw_col_t>(c);
            // The variant's type decides the cell type, so the tax rate and the prices must stay
            // doubles in productRows to arrive as number cells.
            if (v.typeId() == QMetaType::Double)
                worksheet_write_number(ws, row, col, v.toDouble(), nullptr);
            else
                worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(), nullptr);
        }
    }
    // libxlsxwriter writes the file only on close, so a path that cannot be written shows up here,
    // and close also frees the workbook.
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw fb::Error(u"Çalışma kitabı yazılamadı: %1"_s.arg(path));
}

double rawInsertMs(kv::TFrm_DataModule &dm, const QList<QVariantList> &rows, const QVariant &group)
{
    QStringList params;
    for (const QString &c : kColumns)
        params << u':' + c;
    // The two lists pair up by position: STOK_KODU with :STOK_KODU, and so on. The key comes from
    // the generator inside the statement, which saves a separate query per row.
    const QString sql = u"INSERT INTO STOK_KARTI (ID, GRUP_ID, %1) VALUES (NEXT VALUE FOR GEN_STOK_KARTI_ID, "
                        ":GRUP_ID, %2)"_s.arg(kColumns.join(u", "_s), params.join(u", "_s));
    QElapsedTimer t;
    t.start();
    fb::Transaction tr(dm.IBDatabase);
    fb::Statement st(dm.IBDatabase, tr, sql);
    for (const QVariantList &row : rows) {
        st.clearParams();
        st.setParam(u"GRUP_ID"_s, group);
        for (int c = 0; c < kColumns.size(); ++c)
            st.setParam(kColumns[c], row[c]);
        st.execute();
    }
    // The commit belongs to the measured time, as it does for the import.
    tr.commit();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double importMs(kv::TFrm_DataModule &dm, const QString &path, int rows, const QVariant &group)
{
    kv::ExcelImport::Mapping map;
    for (int c = 0; c < kColumns.size(); ++c) {
        map.fields << kv::ImportField{kColumns[c], kColumns[c]};
        // Sheet columns count from 1 here, while writeSheet counts from 0: STOK_KODU is 1 and
        // MODEL is 12.
        map.columns << c + 1;
    }
    // Row 1 holds the header, so 50 products occupy rows 2 to 51.
    map.firstRow = 2;
    map.lastRow = rows + 1;
    QElapsedTimer t;
    t.start();
    QString error;
    const std::unique_ptr<kv::Sheet> sheet = kv::Sheet::open(path, &error);
    if (!sheet)
        throw fb::Error(error);
    kv::ExcelImport import(dm.Tbl_Stok_Kart, u"GRUP_ID"_s, group, map);
    // The count is checked as well as the outcome, so that a run with skipped rows never passes as
    // a full measurement.
    if (import.run(*sheet) != kv::ExcelImport::Outcome::Imported || import.imported() != rows)
        throw fb::Error(u"Aktarım tamamlanmadı: %1"_s.arg(import.message()));
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

} // namespace

ImportFigures measureImport(const QString &dbPath, const QString &folder, int rows, int rounds)
{
    ImportFigures f;
    f.rows = rows;
    f.columns = static_cast<int>(kColumns.size());
    const QList<QVariantList> values = productRows(rows);
    const QString path = QDir(folder).filePath(u"aktarim.xlsx"_s);
    writeSheet(path, values);
    f.fileBytes = QFileInfo(path).size();

    kv::TFrm_DataModule dm;
    dm.connectToPath({dbPath, u"SYSDBA"_s, QString()});
    const QVariant group = 1;
    // A warm-up of each, so that neither pays for the first prepare or a cold page cache.
    const QList<QVariantList> few = values.mid(0, std::min<qsizetype>(values.size(), 50));
    // The returned time is dropped on purpose, as is that of the small import below.
    rawInsertMs(dm, few, group);
    {
        const QString small = QDir(folder).filePath(u"aktarim-isinma.xlsx"_s);
        writeSheet(small, few);
        importMs(dm, small, static_cast<int>(few.size()), group);
        QFile::remove(small);
    }
    // Nothing is deleted between rounds, so both paths work on a table that already holds the
    // earlier rows; alternating them spreads that effect over both.
    for (int i = 0; i < rounds; ++i) {
        f.rawMs.push_back(rawInsertMs(dm, values, group));
        f.importMs.push_back(importMs(dm, path, rows, group));
    }
    // The measurements after this one see the database as it was.
    {
        fb::Transaction tr(dm.IBDatabase);
        // Matches the warm-up rows too, since they carry the same prefix.
        fb::executeImmediate(tr, u"DELETE FROM STOK_KARTI WHERE STOK_KODU STARTING WITH 'AKT-'"_s);
        tr.commit();
    }
    dm.disconnect();
    QFile::remove(path);
    return f;
}

} // namespace bench
