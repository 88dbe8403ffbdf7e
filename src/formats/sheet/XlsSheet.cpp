#include "sheet/XlsSheet.h"

#include "sheet/SheetText.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <freexl.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// FreeXL's reading of a damaged file may take long before it ends or crashes.
constexpr int kReaderTimeoutMs = 60000;

class XlsFirstSheet : public Sheet
{
public:
    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    int columnCount() const override { return m_columns; }

    QString text(int row, int column) const override
    {
        if (row < 1 || column < 1 || row > rowCount())
            return {};
        const QStringList &cells = m_rows[static_cast<size_t>(row - 1)];
        return column <= cells.size() ? cells.at(column - 1) : QString();
    }

    // One cell of the reader's answer; false for a kind it does not give.
    bool add(char kind, int row, int column, const QByteArray &bytes)
    {
        QString text;
        bool ok = true;
        switch (kind) {
        case 'I':
            text = QString::number(bytes.toInt(&ok));
            break;
        case 'F':
            text = numberText(bytes.toDouble(&ok));
            break;
        case 'S':
            text = QString::fromUtf8(bytes);
            break;
        case 'D':
        case 'T':
        case 'H':
            text = dateCell(kind, QString::fromLatin1(bytes));
            break;
        default:
            return false;
        }
        if (!ok)
            return false;
        if (m_rows.size() <= static_cast<size_t>(row))
            m_rows.resize(static_cast<size_t>(row) + 1);
        QStringList &cells = m_rows[static_cast<size_t>(row)];
        if (cells.size() <= column)
            cells.resize(column + 1);
        cells[column] = text;
        m_columns = std::max(m_columns, column + 1);
        return true;
    }

private:
    // FreeXL gives dates and times as ISO text ("2024-03-05", "2024-03-05 14:30:00", "14:30:00").
    static QString dateCell(char kind, const QString &iso)
    {
        if (kind == 'H') {
            const QTime t = QTime::fromString(iso, u"HH:mm:ss"_s);
            return t.isValid() ? dateTimeText({}, t, DateForm::Time) : iso;
        }
        if (kind == 'D') {
            const QDate d = QDate::fromString(iso, u"yyyy-MM-dd"_s);
            return d.isValid() ? dateTimeText(d, {}, DateForm::Date) : iso;
        }
        const QDateTime dt = QDateTime::fromString(iso, u"yyyy-MM-dd HH:mm:ss"_s);
        return dt.isValid() ? dateTimeText(dt.date(), dt.time(), DateForm::DateTime) : iso;
    }

    std::vector<QStringList> m_rows; // of texts, 0-based
    int m_columns = 0;
};

QString freexlReason(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return u"Dosya bulunamadı."_s;
    case FREEXL_INSUFFICIENT_MEMORY:
        return u"Dosyayı okumaya bellek yetmedi."_s;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return u"Dosyada Excel 97-2003 çalışma kitabı yok."_s;
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return u"Dosyanın karakter kümesi okunamıyor."_s;
    default:
        return u"Dosya bozuk ya da okunamayan bir biçimde (FreeXL hata kodu %1)."_s.arg(code);
    }
}

// The reader beside the program; in the build tree, where the build put it.
QString readerPath()
{
    const QString beside = QFileInfo(u"/proc/self/exe"_s).canonicalPath() + u"/velvora-xls"_s;
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QString::fromUtf8(KV_XLS_READER);
}

// Reads the reader's answer (see velvora_xls.cpp) into sheet; an empty text when
// it is complete, else why not.
QString takeAnswer(const QByteArray &out, XlsFirstSheet &sheet, const QString &path)
{
    const QString damaged = sheetUnreadable(path, u"Dosya bozuk ya da okunamayan bir biçimde."_s);
    qsizetype pos = 0;
    while (pos < out.size()) {
        const qsizetype end = out.indexOf('\n', pos);
        if (end < 0)
            return damaged;
        const QList<QByteArray> f = out.mid(pos, end - pos).split(' ');
        pos = end + 1;
        const QByteArray &tag = f.at(0);
        if (tag == "Z" && f.size() == 1)
            return pos == out.size() ? QString() : damaged;
        if (tag == "P")
            return sheetPasswordProtected(path);
        if (tag == "N")
            return sheetUnreadable(path, u"Çalışma kitabında çalışma sayfası yok."_s);
        if (tag == "E" && f.size() == 2)
            return sheetUnreadable(path, freexlReason(f.at(1).toInt()));
        if (tag != "C" || f.size() != 5 || f.at(1).size() != 1)
            return damaged;
        bool rowOk = false, columnOk = false, sizeOk = false;
        const int row = f.at(2).toInt(&rowOk);
        const int column = f.at(3).toInt(&columnOk);
        const qsizetype size = f.at(4).toLongLong(&sizeOk);
        if (!rowOk || !columnOk || !sizeOk || row < 0 || row >= 65536 || column < 0 || column >= 256 || size < 0 ||
            size > out.size() - pos)
            return damaged;
        if (!sheet.add(f.at(1).at(0), row, column, out.mid(pos, size)))
            return damaged;
        pos += size;
    }
    return damaged;
}

} // namespace

std::unique_ptr<Sheet> openXls(const QString &path, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return nullptr;
    };
    QProcess reader;
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.start(readerPath(), {QFileInfo(path).absoluteFilePath()});
    if (!reader.waitForStarted())
        return fail(sheetUnreadable(path, u"Excel 97-2003 okuyucusu (velvora-xls) çalıştırılamadı."_s));
    if (!reader.waitForFinished(kReaderTimeoutMs)) {
        reader.kill();
        reader.waitForFinished();
        return fail(sheetUnreadable(path, u"Dosya bir dakikada okunamadı; bozuk olabilir."_s));
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return fail(sheetUnreadable(path, u"Dosya bozuk; okunurken okuyucu durdu."_s));
    auto sheet = std::make_unique<XlsFirstSheet>();
    const QString why = takeAnswer(reader.readAllStandardOutput(), *sheet, path);
    if (!why.isEmpty())
        return fail(why);
    return sheet;
}

} // namespace kv
