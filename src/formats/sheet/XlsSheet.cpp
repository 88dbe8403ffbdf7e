#include "sheet/XlsSheet.h"

#include <QDateTime>
#include <QFile>
#include <freexl.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

class XlsFirstSheet : public Sheet
{
public:
    ~XlsFirstSheet() override
    {
        // FreeXL wants its handle closed after a failed open too.
        if (m_handle)
            freexl_close(m_handle);
    }

    const void **handle() { return &m_handle; }

    // The extent of the values: FreeXL's dimensions also count cells that hold only a format.
    void measure()
    {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
            return;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(m_handle, r, c, &cell) != FREEXL_OK || cell.type == FREEXL_CELL_NULL)
                    continue;
                m_rows = static_cast<int>(r) + 1;
                m_columns = std::max(m_columns, static_cast<int>(c) + 1);
            }
        }
    }

    int rowCount() const override { return m_rows; }
    int columnCount() const override { return m_columns; }

    QString text(int row, int column) const override
    {
        if (row < 1 || column < 1 || row > m_rows || column > m_columns)
            return {};
        FreeXL_CellValue cell;
        if (freexl_get_cell_value(m_handle, static_cast<unsigned int>(row - 1), static_cast<unsigned short>(column - 1),
                                  &cell) != FREEXL_OK)
            return {};
        switch (cell.type) {
        case FREEXL_CELL_INT:
            return QString::number(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberText(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return dateCell(cell);
        default:
            return {};
        }
    }

private:
    // FreeXL gives dates and times as ISO text ("2024-03-05", "2024-03-05 14:30:00", "14:30:00").
    static QString dateCell(const FreeXL_CellValue &cell)
    {
        const QString iso = cell.value.text_value ? QString::fromLatin1(cell.value.text_value) : QString();
        if (cell.type == FREEXL_CELL_TIME) {
            const QTime t = QTime::fromString(iso, u"HH:mm:ss"_s);
            return t.isValid() ? dateTimeText({}, t, DateForm::Time) : iso;
        }
        if (cell.type == FREEXL_CELL_DATE) {
            const QDate d = QDate::fromString(iso, u"yyyy-MM-dd"_s);
            return d.isValid() ? dateTimeText(d, {}, DateForm::Date) : iso;
        }
        const QDateTime dt = QDateTime::fromString(iso, u"yyyy-MM-dd HH:mm:ss"_s);
        return dt.isValid() ? dateTimeText(dt.date(), dt.time(), DateForm::DateTime) : iso;
    }

    const void *m_handle = nullptr;
    int m_rows = 0;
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

} // namespace

std::unique_ptr<Sheet> openXls(const QString &path, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return nullptr;
    };
    auto sheet = std::make_unique<XlsFirstSheet>();
    const int rc = freexl_open(QFile::encodeName(path).constData(), sheet->handle());
    unsigned int info = 0;
    if (*sheet->handle() && freexl_get_info(*sheet->handle(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
        return fail(sheetPasswordProtected(path));
    if (rc != FREEXL_OK)
        return fail(sheetUnreadable(path, freexlReason(rc)));
    unsigned int sheets = 0;
    if (freexl_get_info(*sheet->handle(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return fail(sheetUnreadable(path, u"Çalışma kitabında çalışma sayfası yok."_s));
    const int selected = freexl_select_active_worksheet(*sheet->handle(), 0);
    if (selected != FREEXL_OK)
        return fail(sheetUnreadable(path, freexlReason(selected)));
    sheet->measure();
    return sheet;
}

} // namespace kv
