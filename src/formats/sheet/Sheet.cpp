/*
 * Tells a workbook's format from its first eight bytes and serves .xlsx cells as text. Sheet::open
 * hands a "PK" file to XlsxReader and wraps its first worksheet in an adapter; a file with the OLE
 * signature goes on to openXls once a scan has ruled out an encrypted package. The adapter fetches
 * a cell at each call and passes numbers through fromSerial to the shared numberText and
 * dateTimeText.
 */
#include "sheet/Sheet.h"

#include "sheet/SheetText.h"
#include "sheet/XlsSheet.h"
#include "xlsx/XlsxReader.h"

#include <QFile>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

const QByteArray kOleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Office keeps a password-protected .xlsx in an OLE container whose stream
// "EncryptedPackage" holds the encrypted zip; the name stands in the container's
// directory in UTF-16.
bool holdsEncryptedPackage(QFile &file)
{
    // The length is given because the zero bytes would otherwise end the text: 16 characters of
    // two bytes each.
    const QByteArray name = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    constexpr qint64 kChunk = 1 << 20;
    QByteArray carry;
    file.seek(0);
    while (!file.atEnd()) {
        const QByteArray chunk = carry + file.read(kChunk);
        // Nothing new was read though the end is not reported, as after a read error; without this
        // the loop would not end.
        if (chunk.size() == carry.size())
            break;
        if (chunk.contains(name))
            return true;
        // The last 31 bytes go in front of the next chunk, so a name split between two chunks is
        // still found.
        carry = chunk.right(name.size() - 1);
    }
    return false;
}

// A day number of the workbook's date system as a date and a time of day; false
// when the date is out of range (a time-only form needs no date).
bool fromSerial(double serial, bool from1904, QDate &date, QTime &time)
{
    // The upper bound keeps the conversion to whole days in range.
    if (!std::isfinite(serial) || serial < 0 || serial > 3e6)
        return false;
    double day = std::floor(serial);
    qint64 seconds = std::llround((serial - day) * 86400.0);
    // Rounding can reach a full day: 1.999999 gives 86400 seconds, which becomes day 2 at
    // 00:00:00. addSecs alone would wrap to midnight of day 1.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
    time = QTime(0, 0).addSecs(static_cast<int>(seconds));
    date = from1904 ? QDate(1904, 1, 1).addDays(static_cast<qint64>(day)) : XlsxReader::excelDate(day);
    // Still true with a null date, so that a time-only cell keeps its time.
    if (date.isValid() && date.year() > 9999)
        date = QDate();
    return true;
}

class XlsxFirstSheet : public Sheet
{
public:
    XlsxFirstSheet(std::unique_ptr<XlsxReader> reader, int sheet) : m_reader(std::move(reader)), m_sheet(sheet) {}

    int rowCount() const override { return m_reader->rowCount(m_sheet); }
    int columnCount() const override { return m_reader->columnCount(m_sheet); }

    QString text(int row, int column) const override
    {
        const QVariant v = m_reader->cell(m_sheet, row, column);
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            return {};
        case QMetaType::Bool:
            return v.toBool() ? u"DOĞRU"_s : u"YANLIŞ"_s;
        case QMetaType::Double:
            return numberCell(v.toDouble(), m_reader->numberKind(m_sheet, row, column));
        default:
            return v.toString();
        }
    }

private:
    QString numberCell(double value, XlsxNumberKind kind) const
    {
        QDate date;
        QTime time;
        // With 1904 dates, 1.25 as date and time gives "02.01.1904 06:00:00"; -1 is no serial and
        // stays "-1".
        if (kind == XlsxNumberKind::Plain || !fromSerial(value, m_reader->uses1904Dates(), date, time))
            return numberText(value);
        if (kind == XlsxNumberKind::Time)
            return dateTimeText(date, time, DateForm::Time);
        if (!date.isValid())
            return numberText(value);
        return dateTimeText(date, time, kind == XlsxNumberKind::Date ? DateForm::Date : DateForm::DateTime);
    }

    std::unique_ptr<XlsxReader> m_reader;
    int m_sheet;
};

} // namespace

std::unique_ptr<Sheet> Sheet::open(const QString &path, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        // A plain nullptr converts to the unique_ptr, so callers can report and return in one
        // statement.
        return nullptr;
    };
    auto unreadable = [&](const QString &reason) { return fail(sheetUnreadable(path, reason)); };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(u"Dosya açılamadı: %1"_s.arg(file.errorString()));
    const QByteArray head = file.read(8);
    if (head.startsWith("PK")) {
        file.close();
        auto reader = std::make_unique<XlsxReader>();
        if (!reader->open(path, 1))
            return fail(reader->errorString());
        for (int i = 0; i < reader->sheetCount(); ++i) {
            if (reader->sheet(i).isWorksheet)
                return std::make_unique<XlsxFirstSheet>(std::move(reader), i);
        }
        return unreadable(u"Çalışma kitabında çalışma sayfası yok."_s);
    }
    if (head == kOleSignature) {
        // Encrypted .xlsx and .xls files share this signature, so only the scan separates them.
        if (holdsEncryptedPackage(file))
            return fail(sheetPasswordProtected(path));
        file.close();
        return openXls(path, error);
    }
    return unreadable(u"Dosya bir Excel çalışma kitabı (.xls ya da .xlsx) değil."_s);
}

} // namespace kv
