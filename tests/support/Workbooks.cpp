/*
 * Writes the spreadsheet files that tests read: .xlsx workbooks through libxlsxwriter, and
 * password-protected or old binary ones built byte by byte. The binary writers first assemble
 * their records or streams in memory with put16() and put32(), then pass them to
 * writeCompoundFile(), which lays them out in 512-byte sectors behind a header. Contents are fixed
 * patterns or the caller's values, so the hand-built files come out the same on each run. The
 * writers share no state, and those that detect a failure throw std::runtime_error.
 */
#include "Workbooks.h"

#include <QDateTime>
#include <QFile>
#include <QtEndian>
#include <stdexcept>
#include <xlsxwriter.h>

namespace kvtest {

namespace {

// An invalid date becomes 0/0/0, which libxlsxwriter takes as a time without a date. Milliseconds
// are dropped.
lxw_datetime toLxw(const QDate &d, const QTime &t)
{
    return lxw_datetime{d.isValid() ? d.year() : 0, d.isValid() ? d.month() : 0, d.isValid() ? d.day() : 0,
                        t.hour(), t.minute(), static_cast<double>(t.second())};
}

void fill(lxw_workbook *wb, lxw_worksheet *ws, const SheetRows &rows)
{
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format *time = workbook_add_format(wb);
    format_set_num_format(time, "hh:mm:ss");
    lxw_format *stamp = workbook_add_format(wb);
    format_set_num_format(stamp, "dd/mm/yyyy hh:mm");
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            switch (v.typeId()) {
            // An empty QVariant leaves a gap: nothing is written, and later values keep their
            // columns.
            case QMetaType::UnknownType:
                break;
            case QMetaType::QString:
                worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(), nullptr);
                break;
            case QMetaType::Bool:
                worksheet_write_boolean(ws, row, col, v.toBool(), nullptr);
                break;
            case QMetaType::QDate: {
                lxw_datetime dt = toLxw(v.toDate(), QTime(0, 0));
                worksheet_write_datetime(ws, row, col, &dt, date);
                break;
            }
            case QMetaType::QTime: {
                lxw_datetime dt = toLxw({}, v.toTime());
                worksheet_write_datetime(ws, row, col, &dt, time);
                break;
            }
            case QMetaType::QDateTime: {
                lxw_datetime dt = toLxw(v.toDateTime().date(), v.toDateTime().time());
                worksheet_write_datetime(ws, row, col, &dt, stamp);
                break;
            }
            default:
                worksheet_write_number(ws, row, col, v.toDouble(), nullptr);
            }
        }
    }
}

// Low byte first, whatever the machine's own order: 0x0600 becomes 00 06.
void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}
void put32(QByteArray &b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

constexpr quint32 kEnd = 0xFFFFFFFE;  // end of a sector chain
constexpr quint32 kFree = 0xFFFFFFFF; // unused sector, no sibling
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr int kSector = 512;

// Builds one entry of exactly 128 bytes, so four fill a sector. The name takes 64 bytes in UTF-16
// and its length counts the terminating zero: "Workbook" gives (8 + 1) * 2 = 18. Names may have at
// most 31 characters. An empty name with type 0 makes an unused entry.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 right, quint32 child, quint32 start,
                          quint32 size)
{
    QByteArray e;
    for (const QChar c : name)
        put16(e, c.unicode());
    e.append(64 - e.size(), '\0');
    put16(e, name.isEmpty() ? 0 : static_cast<quint16>((name.size() + 1) * 2));
    e.append(char(type));
    e.append(char(1)); // black
    put32(e, kFree);   // left sibling
    put32(e, right);
    put32(e, child);
    e.append(16 + 4 + 8 + 8, '\0'); // class id, state, times
    put32(e, start);
    put32(e, size);
    put32(e, 0);
    return e;
}

} // namespace

void writeXlsx(const QString &path, const SheetRows &rows, const SheetRows &second)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        throw std::runtime_error("workbook_new failed");
    fill(wb, workbook_add_worksheet(wb, nullptr), rows);
    if (!second.isEmpty())
        fill(wb, workbook_add_worksheet(wb, "İkinci"), second);
    // The file is written only here, and the workbook is freed too, so wb must not be used
    // afterwards.
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw std::runtime_error("workbook_close failed");
}

void writeCompoundFile(const QString &path, const QList<QPair<QString, QByteArray>> &streams)
{
    // Sectors 0 to n-1: the FAT; sector n: the directory; then each stream's sectors in a row.
    QList<QByteArray> padded;
    qsizetype dataSectors = 0;
    for (const auto &stream : streams) {
        QByteArray p = stream.second;
        // Streams below the 4096-byte cutoff would belong in a mini stream, which this file does
        // not have, so short ones are padded up to it. The next line fills the last sector: 5000
        // bytes become 5120, while an exact multiple gets nothing added. The directory records the
        // padded size.
        p.append(std::max<qsizetype>(0, 4096 - p.size()), '\0');
        p.append((kSector - p.size() % kSector) % kSector, '\0');
        dataSectors += p.size() / kSector;
        padded << p;
    }
    qsizetype fatSectors = 1;
    // A FAT sector holds 128 entries, and the FAT must also cover itself and the directory. With
    // 127 data sectors one is too few (128 < 129), and two suffice (256 >= 130).
    while (fatSectors * (kSector / 4) < fatSectors + 1 + dataSectors)
        ++fatSectors;
    // The header has room for 109 FAT sector numbers, and the single directory sector for the root
    // and three streams.
    if (fatSectors > 109 || streams.size() > 3)
        throw std::runtime_error("test compound files hold up to three streams of 6 MiB");
    QList<quint32> fat(fatSectors, kFatSector);
    fat << kEnd;
    QByteArray data;
    QByteArray directory;
    QList<QPair<quint32, quint32>> placed; // start sector, size
    for (const QByteArray &p : std::as_const(padded)) {
        const auto start = static_cast<quint32>(fat.size());
        const qsizetype count = p.size() / kSector;
        // Before each append, fat.size() is the number of the sector being described, so size + 1
        // is the next one. With one FAT sector, an eight-sector stream starts at 2, links 2 to 3
        // and so on, and ends at 9 with kEnd.
        for (qsizetype i = 0; i < count; ++i)
            fat << (i + 1 < count ? static_cast<quint32>(fat.size() + 1) : kEnd);
        placed << qMakePair(start, static_cast<quint32>(p.size()));
        data += p;
    }
    // The root's child is the first stream; the others follow as right siblings, which
    // keeps the tree ordered when the names grow longer (names compare by length first).
    directory += directoryEntry(QStringLiteral("Root Entry"), 5, kFree, streams.isEmpty() ? kFree : 1, kEnd, 0);
    // Entry 0 is the root, so stream i is entry i + 1 and its right sibling i + 2.
    for (int i = 0; i < streams.size(); ++i)
        directory += directoryEntry(streams[i].first, 2, i + 1 < streams.size() ? quint32(i + 2) : kFree, kFree,
                                    placed[i].first, placed[i].second);
    while (directory.size() < kSector)
        directory += directoryEntry({}, 0, kFree, kFree, 0, 0);

    // The header must come to exactly 512 bytes, 76 of fields and 109 * 4 of FAT sector numbers,
    // because sector 0 starts right after it.
    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(16, '\0');
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9); // 512-byte sectors
    put16(header, 6);
    header.append(6, '\0');
    put32(header, 0); // directory sectors (version 3)
    put32(header, static_cast<quint32>(fatSectors));
    put32(header, static_cast<quint32>(fatSectors)); // first directory sector
    put32(header, 0);
    put32(header, 4096); // mini stream cutoff
    put32(header, kEnd); // no mini FAT
    put32(header, 0);
    put32(header, kEnd); // no DIFAT sectors
    put32(header, 0);
    for (int i = 0; i < 109; ++i) // the FAT's sectors
        put32(header, i < fatSectors ? quint32(i) : kFree);

    QByteArray fatSector;
    for (const quint32 f : std::as_const(fat))
        put32(fatSector, f);
    // Entries past the last used sector must read as free, not as links to sector 0.
    while (fatSector.size() < fatSectors * kSector)
        put32(fatSector, kFree);

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the compound file");
    f.write(header + fatSector + directory + data);
}

void writeEncryptedXlsx(const QString &path)
{
    // Agile encryption (version 4.4) describes itself in XML; the package is random bytes here.
    QByteArray info;
    put16(info, 4);
    put16(info, 4);
    put32(info, 0x40);
    info += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\"/>";
    QByteArray package;
    // The package opens with its content length as eight bytes, low half first.
    put32(package, 4096);
    put32(package, 0);
    for (int i = 0; i < 4096; ++i)
        package.append(char((i * 73 + 11) & 0xFF));
    // The shorter name has to come first, 14 characters before 16, to keep the directory tree
    // ordered.
    writeCompoundFile(path, {{QStringLiteral("EncryptionInfo"), info}, {QStringLiteral("EncryptedPackage"), package}});
}

void writeProtectedXls(const QString &path)
{
    auto record = [](QByteArray &out, quint16 type, const QByteArray &body) {
        put16(out, type);
        put16(out, static_cast<quint16>(body.size()));
        out += body;
    };
    QByteArray bof;
    put16(bof, 0x0600); // BIFF8
    put16(bof, 0x0005); // workbook globals
    put16(bof, 0x0DBB);
    put16(bof, 0x07CC);
    put32(bof, 0);
    put32(bof, 0x06);
    QByteArray filepass;
    put16(filepass, 1); // RC4
    put16(filepass, 1);
    put16(filepass, 1);
    filepass.append(48, '\x5A'); // salt, verifier and its hash
    QByteArray stream;
    record(stream, 0x0809, bof);
    // Comes directly after the BOF, so a reader learns of the password before it meets scrambled
    // data. Record types and lengths stay readable; only the body below is scrambled.
    record(stream, 0x002F, filepass);
    // The rest is encrypted and unreadable without the password.
    QByteArray scrambled;
    for (int i = 0; i < 200; ++i)
        scrambled.append(char((i * 151 + 7) & 0xFF));
    record(stream, 0x00E1, scrambled);
    record(stream, 0x000A, {});
    writeCompoundFile(path, {{QStringLiteral("Workbook"), stream}});
}

// Each cell takes 14 bytes however long the text is, since all of them point at string 0. A small
// file can thus expand to a lot of text: 1,000 cells of 8,000 characters need 14,000 bytes of cell
// records but read as 8 million characters.
void writeSharedStringXls(const QString &path, const QString &text, int rows, int columns)
{
    auto record = [](QByteArray &out, quint16 type, const QByteArray &body) {
        put16(out, type);
        put16(out, static_cast<quint16>(body.size()));
        out += body;
    };
    auto bof = [](quint16 kind) {
        QByteArray b;
        put16(b, 0x0600); // BIFF8
        put16(b, kind);
        put16(b, 0x0DBB);
        put16(b, 0x07CC);
        put32(b, 0);
        put32(b, 0x06);
        return b;
    };
    // The string in one SST record, one byte a character: Latin-1 text of up to 8,200
    // characters, so that no CONTINUE record is needed.
    QByteArray sst;
    // Counts the references first, then the distinct strings: 3 rows of 2 columns give 6 and 1.
    put32(sst, static_cast<quint32>(rows * columns));
    put32(sst, 1);
    put16(sst, static_cast<quint16>(text.size()));
    sst.append('\0');
    sst.append(text.toLatin1());
    const QByteArray sheetName = "Sayfa1";
    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    record(globals, 0x0042, QByteArray("\xB0\x04", 2)); // CODEPAGE: UTF-16
    const qsizetype boundSheetAt = globals.size();
    QByteArray boundSheet;
    put32(boundSheet, 0); // the sheet's BOF, filled in below
    boundSheet.append('\0').append('\0');
    boundSheet.append(char(sheetName.size())).append('\0').append(sheetName);
    record(globals, 0x0085, boundSheet);
    record(globals, 0x00FC, sst);
    record(globals, 0x000A, {});
    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    QByteArray dimensions;
    put32(dimensions, 0);
    // The end of the range is one past the last row, and likewise for columns below.
    put32(dimensions, static_cast<quint32>(rows));
    put16(dimensions, 0);
    put16(dimensions, static_cast<quint16>(columns));
    put16(dimensions, 0);
    record(sheet, 0x0200, dimensions);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            QByteArray cell; // LABELSST: row, column, format, string index
            put16(cell, static_cast<quint16>(r));
            put16(cell, static_cast<quint16>(c));
            put16(cell, 0);
            put32(cell, 0);
            record(sheet, 0x00FD, cell);
        }
    record(sheet, 0x000A, {});
    QByteArray offset;
    // The sheet follows the globals directly, so their final size is its offset; a 10-character
    // text gives 73. It is known only now, and replacing four bytes by four keeps that size true.
    // The + 4 skips the record's type and length.
    put32(offset, static_cast<quint32>(globals.size()));
    globals.replace(boundSheetAt + 4, 4, offset);
    writeCompoundFile(path, {{QStringLiteral("Workbook"), globals + sheet}});
}

} // namespace kvtest
