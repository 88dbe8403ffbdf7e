/*
 * Imports worksheet rows as new records of a card table in two passes. run() opens a private
 * dataset on the mapped columns, and targets() derives from its fields what each cell must
 * satisfy. readRows() then converts the whole range in memory, and writeRows() reserves the keys
 * and appends the records. A refused cell or a cancel during reading ends the run before anything
 * is written, while a cancel or error during writing rolls back the card's transaction. m_message
 * tells a refused cell from a cancel.
 */
#include "masterdata/ExcelImport.h"

#include "data/Dataset.h"
#include "fb/SqlParams.h"
#include "fb/Transaction.h"
#include "sheet/Sheet.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Firebird's type numbers of the columns an import fills.
constexpr unsigned SqlDouble = 480;
constexpr unsigned SqlFloat = 482;
constexpr unsigned SqlLong = 496;
constexpr unsigned SqlShort = 500;
constexpr unsigned SqlDFloat = 530;
constexpr unsigned SqlInt64 = 580;
constexpr unsigned SqlInt128 = 32752;
constexpr unsigned SqlDec16 = 32760;
constexpr unsigned SqlDec34 = 32762;

// Progress is reported and the cancel button asked every this many rows.
constexpr int kStep = 64;

// "Liste Fiyatı Kolon No :" -> "Liste Fiyatı"
QString fieldName(const QString &caption)
{
    QString s = caption;
    s.remove(u"Kolon No :"_s);
    return s.simplified();
}

// Keeps a long cell from swamping the message: text over 40 characters is cut there and ends in an
// ellipsis.
QString shown(const QString &text)
{
    return text.size() > 40 ? text.left(40) + u'…' : text;
}

} // namespace

// The card dataset is kept as a plain pointer and not owned, so it must outlive the import.
ExcelImport::ExcelImport(Dataset *card, QString groupColumn, QVariant groupId, Mapping mapping)
    : m_card(card), m_groupColumn(std::move(groupColumn)), m_groupId(std::move(groupId)),
      m_mapping(std::move(mapping))
{
}

int ExcelImport::rowsToRead(const Sheet &sheet) const
{
    // Both ends are inclusive. Rows 2 to 100 on a sheet of 50 rows give 50 - 2 + 1 = 49; a first
    // row below 1 counts as 1, and a reversed range gives 0.
    const int last = std::min(m_mapping.lastRow, sheet.rowCount());
    return std::max(0, last - std::max(1, m_mapping.firstRow) + 1);
}

QList<ExcelImport::Target> ExcelImport::targets(const Dataset &target) const
{
    QList<Target> out;
    for (int i = 0; i < m_mapping.fields.size(); ++i) {
        // A columns list shorter than the fields yields -1 here, which means not imported.
        const int sheetColumn = m_mapping.columns.value(i, -1);
        if (sheetColumn < 1)
            continue;
        const QString &name = m_mapping.fields.at(i).column;
        const int col = target.fieldIndex(name);
        if (col < 0 || !target.isWritable(col) || (target.field(col).blob && !target.field(col).textBlob))
            throw fb::Error(u"%1 alanına aktarım yapılamaz."_s.arg(name));
        const Dataset::Field &f = target.field(col);
        // A maxChars of 0 switches the length check off in convert(), as for text blobs.
        Target t{i, sheetColumn, col, Target::Text, f.blob ? 0 : f.maxChars, 0, 0};
        switch (f.sqlType) {
        case SqlShort:
        case SqlLong:
        case SqlInt64:
            // Integer storage with a scale holds decimals, so such a column falls through to
            // Number and may take fractions.
            if (f.scale == 0) {
                t.kind = Target::Integer;
                // SqlShort gives -32768 to 32767. 64-bit columns are held to 53 bits because
                // convert() passes the value through a double, which cannot represent every larger
                // whole number.
                const int bits = f.sqlType == SqlShort ? 15 : f.sqlType == SqlLong ? 31 : 53;
                t.max = (qint64(1) << bits) - 1;
                t.min = -t.max - 1;
                break;
            }
            [[fallthrough]];
        case SqlDouble:
        case SqlFloat:
        case SqlDFloat:
        case SqlInt128:
        case SqlDec16:
        case SqlDec34:
            t.kind = Target::Number;
            break;
        default:
            break;
        }
        out << t;
    }
    return out;
}

bool ExcelImport::convert(const Target &t, int row, const QString &text, QVariant &value)
{
    // Fills m_message and returns false, so that a caller can refuse and return in one step. The
    // promise that nothing was transferred holds because conversion finishes before writing
    // starts.
    const auto refuse = [&](const QString &why) {
        m_message = u"%1. satır, %2. kolon (%3): %4\nHiçbir kayıt aktarılmadı."_s.arg(row)
                        .arg(t.sheetColumn)
                        .arg(fieldName(m_mapping.fields.at(t.field).caption), why);
        return false;
    };
    if (t.kind == Target::Text) {
        // Counts code points, not UTF-16 units: an emoji outside the basic plane is one character
        // here, although QString::size() gives 2.
        const qsizetype length = text.toUcs4().size();
        if (t.maxChars > 0 && length > t.maxChars)
            return refuse(u"\"%1\" %2 karakter; bu alan en çok %3 karakter alır."_s.arg(shown(text))
                              .arg(length)
                              .arg(t.maxChars));
        // An empty cell becomes null, which writeRows() leaves out. A cell of blanks in a row that
        // has other content is kept as text.
        value = text.isEmpty() ? QVariant() : QVariant(text);
        return true;
    }
    // Numbers in the local format, as typed on the cards ("1.234,5"; "12.5" too).
    bool ok = false;
    value = ui::parseTurkishNumber(text, &ok);
    if (!ok)
        return refuse(u"\"%1\" bir sayı değil."_s.arg(shown(text)));
    if (t.kind == Target::Integer && !value.isNull()) {
        const double d = value.toDouble();
        // 12.5 differs from its floor 12 and is refused; 12.0 passes.
        if (d != std::floor(d))
            return refuse(u"\"%1\" bir tam sayı değil."_s.arg(shown(text)));
        // The range is checked before the cast, since converting a double that does not fit into
        // qint64 is undefined.
        if (d < static_cast<double>(t.min) || d > static_cast<double>(t.max))
            return refuse(u"\"%1\" bu alan için çok büyük."_s.arg(shown(text)));
        value = static_cast<qint64>(d);
    }
    return true;
}

// Returns false for a cancel and for a refused cell alike; only the latter sets m_message. The
// records keep sheet order, and their values line up with targets by index.
bool ExcelImport::readRows(const Sheet &sheet, const QList<Target> &targets, ui::Progress *progress,
                           QList<QVariantList> &records)
{
    const int first = std::max(1, m_mapping.firstRow);
    // With nothing to read, last is first - 1 and the loop does not run.
    const int last = first + rowsToRead(sheet) - 1;
    QStringList texts(targets.size());
    for (int row = first; row <= last; ++row) {
        if (progress && (row - first) % kStep == 0) {
            if (progress->cancelled())
                return false;
            progress->setValue(row - first);
        }
        bool empty = true;
        for (int i = 0; i < targets.size(); ++i) {
            texts[i] = sheet.text(row, targets.at(i).sheetColumn);
            // Only mapped columns count, so a row with text elsewhere is still skipped. With no
            // mapped column, every row is.
            empty = empty && texts[i].trimmed().isEmpty();
        }
        if (empty) {
            ++m_skipped;
            continue;
        }
        QVariantList values(targets.size());
        for (int i = 0; i < targets.size(); ++i) {
            if (!convert(targets.at(i), row, texts.at(i), values[i]))
                return false;
        }
        records << values;
    }
    return true;
}

bool ExcelImport::writeRows(Dataset &target, const QList<Target> &targets, const QList<QVariantList> &records,
                            ui::Progress *progress, qint64 done)
{
    if (records.isEmpty())
        return true;
    // The keys of all records in one step, consecutive in sheet order. A cancelled or
    // failed import leaves them used, as a cancelled new card does.
    Dataset ids(u"Tbl_Excel_Aktar_ID"_s);
    ids.setConnection(target.attachment(), target.transaction());
    ids.setSelectSql(u"SELECT GEN_ID(%1, %2) AS SON FROM RDB$DATABASE"_s.arg(m_card->generator())
                         .arg(records.size()));
    ids.open();
    // GEN_ID returns the value after the step. From 100 with 5 records it gives 105, so the first
    // key is 105 - 5 + 1 = 101.
    const qint64 firstId = ids.value(0).toLongLong() - records.size() + 1;

    const int key = target.fieldIndex(m_card->keyField());
    const int group = target.fieldIndex(m_groupColumn);
    for (int r = 0; r < records.size(); ++r) {
        if (progress && r % kStep == 0) {
            if (progress->cancelled())
                return false;
            // The bar continues from the rows already read, passed in as done.
            progress->setValue(done + r);
        }
        target.append();
        target.setValue(key, firstId + r);
        target.setValue(group, m_groupId);
        const QVariantList &values = records.at(r);
        for (int i = 0; i < targets.size(); ++i) {
            // Null cells are not set, so the column stays as append() left it.
            if (!values.at(i).isNull())
                target.setValue(targets.at(i).column, values.at(i));
        }
        target.post();
    }
    return true;
}

ExcelImport::Outcome ExcelImport::run(const Sheet &sheet, ui::Progress *progress)
{
    m_imported = 0;
    m_skipped = 0;
    m_message.clear();

    // The records go in through a dataset of the columns written, in the card's
    // transaction. It has no key field: its rows are appended only, never re-read one
    // by one (the page's lists are re-read once afterwards), so a record costs one
    // INSERT.
    QStringList columns{m_card->keyField(), m_groupColumn};
    for (int i = 0; i < m_mapping.fields.size(); ++i) {
        const QString &column = m_mapping.fields.at(i).column;
        // A column mapped twice is selected once; when writing, the later field that is not null
        // wins.
        if (m_mapping.columns.value(i, -1) >= 1 && !columns.contains(column))
            columns << column;
    }
    // Column names become part of the SQL text and cannot be bound as parameters, so they must be
    // plain identifiers.
    for (const QString &c : std::as_const(columns)) {
        if (!fb::isPlainIdentifier(c))
            throw fb::Error(u"%1 alanına aktarım yapılamaz."_s.arg(c));
    }
    Dataset target(u"Tbl_Excel_Aktar"_s);
    target.setConnection(m_card->attachment(), m_card->transaction());
    target.setUpdateTable(m_card->updateTable());
    target.setKeyField(QString());
    // No row, found through the key's index: "WHERE 1 = 0" would read the whole table.
    target.setSelectSql(u"SELECT %1 FROM %2 WHERE %3 IS NULL"_s.arg(columns.join(u", "_s), m_card->updateTable(),
                                                                   m_card->keyField()));
    target.open();

    // Needs the opened dataset, whose fields supply the types, lengths and scales.
    const QList<Target> fields = targets(target);
    QList<QVariantList> records;
    if (!readRows(sheet, fields, progress, records))
        return m_message.isEmpty() ? Outcome::Cancelled : Outcome::BadCell;

    fb::Transaction *tr = m_card->transaction();
    try {
        if (!writeRows(target, fields, records, progress, rowsToRead(sheet))) {
            // The row being edited is dropped before the rollback. This is the card's own
            // transaction, so other uncommitted work in it is undone too, just as the commit below
            // would keep it.
            target.cancel();
            tr->rollbackRetaining();
            return Outcome::Cancelled;
        }
        tr->commitRetaining();
    } catch (...) {
        // Nothing half done stays: the records written so far go back (with a lost
        // connection the server drops them itself).
        target.cancel();
        // A second error from the rollback is swallowed, so that the throw below passes on the
        // original one.
        try {
            tr->rollbackRetaining();
        } catch (const std::exception &) {
        }
        throw;
    }
    m_imported = static_cast<int>(records.size());
    // Skipped rows are not written: 100 rows with 10 empty end at 100 + 90 = 190.
    if (progress)
        progress->setValue(rowsToRead(sheet) + m_imported);
    return Outcome::Imported;
}

} // namespace kv
