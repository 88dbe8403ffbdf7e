#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace kv {

class Dataset;
class Sheet;
namespace ui {
class Progress;
}

// One box of an import window: its caption and the table column it fills.
struct ImportField
{
    QString caption; // "Stok Kodu Kolon No :"
    QString column;  // STOK_KODU
};

// Rows of a worksheet read into new records of a card dataset, all or nothing: the
// whole range is read and checked before anything is written, then every record is
// written in the dataset's transaction and committed once. Nothing is matched
// against existing records.
class ExcelImport
{
public:
    struct Mapping
    {
        QList<ImportField> fields;
        QList<int> columns; // one worksheet column per field (1 is column A); below 1: not imported
        int firstRow = 1;
        int lastRow = 1; // past the sheet's end the import stops at its last row
    };

    enum class Outcome
    {
        Imported,  // committed (also when the range held no record)
        BadCell,   // a cell does not fit its field: message() names row, column and text
        Cancelled, // the progress was cancelled
    };

    // card: the card dataset (Tbl_Stok_Kart, Tbl_Cari_Kart), for its table, key,
    // generator and transaction; every record goes into
    // group `groupId` through `groupColumn`.
    ExcelImport(Dataset *card, QString groupColumn, QVariant groupId, Mapping mapping);

    // The rows the range covers on this sheet: what a progress counts twice (read, write).
    int rowsToRead(const Sheet &sheet) const;

    // Runs the import in the card dataset's transaction (the card dataset itself is
    // not touched). Nothing stays written unless it returns Imported: a database
    // error is thrown after the transaction has been rolled back.
    Outcome run(const Sheet &sheet, ui::Progress *progress = nullptr);

    int imported() const { return m_imported; }
    int skippedRows() const { return m_skipped; } // rows whose mapped cells are all empty
    QString message() const { return m_message; } // for BadCell

private:
    struct Target
    {
        int field;   // index into the mapping
        int sheetColumn;
        int column;  // in the card dataset
        enum Kind { Text, Number, Integer } kind;
        int maxChars;
        qint64 min, max; // integer columns
    };

    QList<Target> targets(const Dataset &target) const;
    bool convert(const Target &t, int row, const QString &text, QVariant &value);
    bool readRows(const Sheet &sheet, const QList<Target> &targets, ui::Progress *progress,
                  QList<QVariantList> &records);
    bool writeRows(Dataset &target, const QList<Target> &targets, const QList<QVariantList> &records,
                   ui::Progress *progress, qint64 done);

    Dataset *m_card;
    QString m_groupColumn;
    QVariant m_groupId;
    Mapping m_mapping;
    int m_imported = 0;
    int m_skipped = 0;
    QString m_message;
};

} // namespace kv
