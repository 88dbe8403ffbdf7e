/*
 * Writes the rows of an item model to an .xlsx file through libxlsxwriter. The export checks its
 * arguments, reserves a temporary file beside the target, measures a sample of rows for the column
 * widths, then writes captions and rows in one pass. Only a workbook that closed without error is
 * renamed over the target, so a failed or cancelled export leaves an existing file as it was.
 * Model values reach the sheet through cellValue() and Sheet::cell(), which picks the cell form by
 * the value's type. Two guards clean up on every early return.
 */
#include "ui/XlsxExport.h"

#include "data/DatasetModel.h"
#include "ui/Dialogs.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTime>
#include <QVariant>
#include <cmath>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <system_error>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {

// Rows between two progress reports. A cancel is looked at just as often, so up to 500 more rows
// may be written before it takes effect.
constexpr int kProgressStep = 500;
constexpr int kSampleRows = 200;                     // rows looked at for the column widths
constexpr qsizetype kMaxText = 32767;                // Excel's limit for one cell
constexpr qint64 kMaxExactInteger = qint64(1) << 53; // beyond it a double loses digits
constexpr double kMinWidth = 6;
constexpr double kMaxWidth = 60;

// Excel's day number in the 1900 system. Excel counts a 29 Feb 1900 that never
// was, so days before 1 Mar 1900 are one lower. -1 before 1 Jan 1900.
double excelDay(const QDate &d)
{
    // With this base 1 Mar 1900 is day 61, as in Excel. 28 Feb 1900 comes out as 60 and is lowered
    // to 59; 1 Jan 1900 goes from 2 to 1.
    static const QDate base(1899, 12, 30);
    qint64 days = base.daysTo(d);
    if (days < 61)
        --days;
    return days >= 1 ? static_cast<double>(days) : -1.0;
}

// Excel keeps a time as a part of the day: 06:00 is 21600000 / 86400000 = 0.25. An invalid time
// counts as midnight.
double dayFraction(const QTime &t)
{
    return t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
}

// Cuts text to what a cell takes. The library refuses longer text with an error, and one such cell
// would end the whole export.
QString truncated(const QString &s)
{
    if (s.size() <= kMaxText)
        return s;
    qsizetype n = kMaxText;
    if (s.at(n - 1).isHighSurrogate())
        --n; // never split a surrogate pair
    return s.left(n);
}

// Characters the value takes on screen, for the column width.
int displayLength(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        const int digits = std::isfinite(d) ? QString::number(std::fabs(d), 'f', 0).size() : 0;
        // For 1234567 there are 7 digits, 2 separators and 4 more places, 13 in all. The sign is
        // counted for positive numbers too.
        return digits + (digits - 1) / 3 + 4; // group separators, sign, ",00"
    }
    case QMetaType::QDate:
        return 10;
    case QMetaType::QTime:
        return 8;
    case QMetaType::QDateTime:
        return 19;
    case QMetaType::QByteArray:
        return 0;
    case QMetaType::Bool:
        return 5;
    default: {
        int longest = 0;
        // A cell with line breaks needs only the width of its longest line: "ab\nabcd" counts as
        // 4.
        for (QStringView line : QStringView(v.toString()).split(u'\n'))
            longest = std::max(longest, static_cast<int>(line.size()));
        return longest;
    }
    }
}

// The one worksheet of the workbook, with its cell formats. The workbook owns the sheet and the
// formats, so nothing is freed here and no method may be called once the workbook is closed or
// freed. In constant memory mode a row is flushed when a later one begins, so callers must write
// rows in ascending order, the captions in row 0 first.
class Sheet
{
public:
    explicit Sheet(lxw_workbook *wb) : m_wb(wb)
    {
        m_ws = workbook_add_worksheet(wb, "Sayfa1");
        m_bold = workbook_add_format(wb);
        format_set_bold(m_bold);
        m_double = workbook_add_format(wb);
        // Shows at least two decimals and up to eight, for columns without a fixed number of
        // decimals.
        format_set_num_format(m_double, "#,##0.00######");
        m_date = workbook_add_format(wb);
        format_set_num_format(m_date, "dd.mm.yyyy");
        m_time = workbook_add_format(wb);
        format_set_num_format(m_time, "hh:mm:ss");
        m_dateTime = workbook_add_format(wb);
        format_set_num_format(m_dateTime, "dd.mm.yyyy hh:mm:ss");
    }

    lxw_worksheet *worksheet() const { return m_ws; }

    lxw_error header(lxw_col_t col, const QString &text)
    {
        return text.isEmpty() ? LXW_NO_ERROR : string(0, col, text, m_bold);
    }

    // Writes one value in the form its type calls for. A value with no cell form leaves the cell
    // blank and still returns LXW_NO_ERROR, so it does not stop the export. Only floating-point
    // values use decimals; a negative number means unrounded.
    lxw_error cell(lxw_row_t row, lxw_col_t col, const QVariant &v, int decimals = -1)
    {
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
        case QMetaType::QByteArray: // pictures have no cell form
            return LXW_NO_ERROR;
        case QMetaType::Bool:
            return string(row, col, v.toBool() ? u"Evet"_s : u"Hayır"_s, nullptr);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            // Unsigned 64-bit values are compared as unsigned: read as signed, the largest would
            // turn into -1 and pass as exact. 9007199254740992 (2^53) still goes in as a number,
            // 9007199254740993 as text.
            const bool exact =
                v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong
                    ? v.toULongLong() <= kMaxExactInteger
                    : v.toLongLong() >= -kMaxExactInteger && v.toLongLong() <= kMaxExactInteger;
            if (!exact)
                return string(row, col, v.toString(), nullptr); // as text, so no digit is lost
            return worksheet_write_number(m_ws, row, col, v.toDouble(), nullptr);
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            double d = v.toDouble();
            // A cell cannot hold NaN or infinity as a number, so it stays blank.
            if (!std::isfinite(d))
                return LXW_NO_ERROR;
            if (decimals < 0)
                return worksheet_write_number(m_ws, row, col, d, m_double);
            // As the list shows it: its sums in the sheet add up to what the list showed.
            const double scale = std::pow(10.0, decimals);
            // The stored value itself is rounded, not just its display: 2.346 with 2 decimals
            // becomes 234.6, then 235, then 2.35. Halves go away from zero.
            d = std::round(d * scale) / scale;
            return worksheet_write_number(m_ws, row, col, d, fixed(decimals));
        }
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            // A valid date before 1900 has no day number and is written as text; an invalid one
            // leaves the cell blank. excelDay() never returns 0, so the sign alone tells the cases
            // apart.
            const double day = d.isValid() ? excelDay(d) : -1.0;
            if (day < 0)
                return d.isValid() ? string(row, col, d.toString(u"dd.MM.yyyy"_s), nullptr) : LXW_NO_ERROR;
            return worksheet_write_number(m_ws, row, col, day, m_date);
        }
        case QMetaType::QTime: {
            const QTime t = v.toTime();
            return t.isValid() ? worksheet_write_number(m_ws, row, col, dayFraction(t), m_time)
                               : LXW_NO_ERROR;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            const double day = dt.isValid() ? excelDay(dt.date()) : -1.0;
            if (day < 0)
                return dt.isValid() ? string(row, col, dt.toString(u"dd.MM.yyyy HH:mm:ss"_s), nullptr)
                                    : LXW_NO_ERROR;
            // The day is the whole part and the time the fraction: 1 Mar 1900 18:00 is 61.75.
            return worksheet_write_number(m_ws, row, col, day + dayFraction(dt.time()), m_dateTime);
        }
        case QMetaType::QString:
            return string(row, col, v.toString(), nullptr);
        default:
            // Other types go in as text if they convert to it, and are skipped if not.
            return v.canConvert<QString>() ? string(row, col, v.toString(), nullptr) : LXW_NO_ERROR;
        }
    }

private:
    // "#,##0.00" for 2: one format per number of decimals, made when first needed.
    lxw_format *fixed(int decimals)
    {
        // A reference into the map: a new key starts as a null pointer, and the assignment below
        // fills the entry itself. 0 decimals gives "#,##0", 3 gives "#,##0.000".
        lxw_format *&f = m_fixed[decimals];
        if (!f) {
            f = workbook_add_format(m_wb);
            const QByteArray pattern =
                "#,##0" + (decimals > 0 ? "." + QByteArray(decimals, '0') : QByteArray());
            format_set_num_format(f, pattern.constData());
        }
        return f;
    }

    lxw_error string(lxw_row_t row, lxw_col_t col, const QString &s, lxw_format *format)
    {
        if (s.isEmpty())
            return LXW_NO_ERROR;
        const QByteArray utf8 = truncated(s).toUtf8();
        return worksheet_write_string(m_ws, row, col, utf8.constData(), format);
    }

    lxw_worksheet *m_ws = nullptr;
    lxw_workbook *m_wb;
    std::map<int, lxw_format *> m_fixed;
    lxw_format *m_bold = nullptr;
    lxw_format *m_double = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_time = nullptr;
    lxw_format *m_dateTime = nullptr;
};

// Asks for the raw value first, so that the type of the cell follows the data and not the text on
// screen.
QVariant cellValue(const QAbstractItemModel *model, const QModelIndex &index)
{
    QVariant v = model->data(index, RawValueRole);
    if (!v.isValid())
        v = model->data(index, Qt::DisplayRole); // e.g. a grouping proxy's header rows
    return v;
}

// Rows in display order: each row, then its children (a grouping proxy's tree).
template <typename Visit>
bool forEachRow(const QAbstractItemModel *model, const QModelIndex &parent, Visit &visit)
{
    const int rows = model->rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex first = model->index(r, 0, parent);
        // A false from visit ends the whole walk, not just this level: the result is passed up
        // through each recursive call.
        if (!visit(parent, r))
            return false;
        if (model->hasChildren(first) && !forEachRow(model, first, visit))
            return false;
    }
    return true;
}

// Removes the temporary file unless the export got through.
struct TempGuard
{
    QString path;
    bool keep = false;
    ~TempGuard()
    {
        if (!keep && !path.isEmpty())
            QFile::remove(path);
    }
};

// The process's umask, read from /proc: asking umask() means changing it for a moment,
// which a file made by another thread meanwhile would get.
mode_t currentUmask()
{
    QFile status(u"/proc/self/status"_s);
    // The loop ends on an empty result, which means end of file or a read error; a blank line
    // would still hold its newline.
    if (status.open(QIODevice::ReadOnly))
        for (QByteArray line; !(line = status.readLine()).isEmpty();)
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The number is octal: "0022" is read as 18, and a new file then gets 0666 & ~022
                // = 0644.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mask & 0777);
            }
    return 077; // unknown: the safe answer
}

// Returns false in every case, so a caller can set the message and leave in one statement. error
// may be null.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

// Exports the given model columns, or all of them when columns is empty. headers and decimals go
// by position in columns, not by model column number; where they are too short, the model's own
// caption and unrounded numbers are used. Returns false with a message in error on failure, and
// false with error left empty when the user cancelled.
bool exportModelToXlsx(const QAbstractItemModel *model, const QList<int> &columns, const QStringList &headers,
                       const QString &path, Progress *progress, QString *error, const QList<int> &decimals)
{
    if (error)
        error->clear();
    if (!model)
        return fail(error, u"Aktarılacak liste yok."_s);

    QList<int> cols = columns;
    if (cols.isEmpty()) {
        for (int c = 0; c < model->columnCount(); ++c)
            cols << c;
    }
    // Checked before the column positions are cast to lxw_col_t, which is narrower than qsizetype.
    if (cols.size() > LXW_COL_MAX)
        return fail(error,
                    u"Excel'e en çok %1 sütun aktarılabilir.\nSeçilen sütun sayısı: %2"_s.arg(LXW_COL_MAX)
                        .arg(cols.size()));
    for (int c : std::as_const(cols)) {
        // The message counts from one: index 4 in a list of four columns is reported as column 5.
        if (c < 0 || c >= model->columnCount())
            return fail(error, u"Listede %1. sütun yok."_s.arg(c + 1));
    }

    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // A path that ends in a slash has a folder but no file name and is refused here too.
    if (path.isEmpty() || target.fileName().isEmpty())
        return fail(error, u"Dosya adı verilmedi."_s);
    if (!QFileInfo(folder).isDir())
        return fail(error, u"Dosya yazılamadı: %1\nKlasör bulunamadı: %2"_s.arg(
                               QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder)));
    if (target.isDir())
        return fail(error,
                    u"Dosya yazılamadı: %1\nBu adda bir klasör var."_s.arg(QDir::toNativeSeparators(path)));

    // The unique name is reserved here, which also proves the folder writable.
    TempGuard guard;
    {
        // Made in the target's own folder, because the rename at the end works only within one
        // file system.
        QTemporaryFile temp(target.absoluteFilePath() + u".tmp-XXXXXX"_s);
        // The file must outlive this object, which only reserves the name; from here on the guard
        // removes it.
        temp.setAutoRemove(false);
        if (!temp.open())
            return fail(
                error, u"Dosya yazılamadı: %1\n%2"_s.arg(QDir::toNativeSeparators(path), temp.errorString()));
        guard.path = temp.fileName();
    }

    lxw_workbook_options options{};
    options.constant_memory = 1; // rows go to disk as written: memory stays flat for long lists
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(guard.path).constData(), &options);
    if (!wb)
        return fail(error, u"Dosya yazılamadı: %1\nExcel çalışma kitabı oluşturulamadı."_s.arg(
                               QDir::toNativeSeparators(path)));
    // Frees the workbook on the early returns. Declared after the file guard and so destroyed
    // before it: the workbook lets go of its files before the temporary file is removed.
    struct WorkbookGuard
    {
        lxw_workbook *wb;
        ~WorkbookGuard()
        {
            if (wb)
                lxw_workbook_free(wb);
        }
    } wbGuard{wb};

    Sheet sheet(wb);
    if (!sheet.worksheet())
        return fail(error, u"Dosya yazılamadı: %1\nExcel çalışma sayfası oluşturulamadı."_s.arg(
                               QDir::toNativeSeparators(path)));

    // Widths from the captions and the first rows; constant memory mode wants them before any cell.
    QStringList captions;
    QList<int> widths;
    for (qsizetype i = 0; i < cols.size(); ++i) {
        captions << (i < headers.size() ? headers.at(i)
                                        : model->headerData(cols.at(i), Qt::Horizontal).toString());
        // Rounded to the nearest whole character: a caption of 10 gives 11.5, cut to 11.
        widths << static_cast<int>(captions.last().size() * 1.1 + 0.5); // bold is wider
    }
    int sampled = 0;
    auto sample = [&](const QModelIndex &parent, int r) {
        for (qsizetype i = 0; i < cols.size(); ++i)
            widths[i] =
                std::max(widths[i], displayLength(cellValue(model, model->index(r, cols.at(i), parent))));
        // The row that reaches the limit is still measured, then the walk stops. Rows at every
        // level of a tree count.
        return ++sampled < kSampleRows;
    };
    forEachRow(model, {}, sample);
    // Two characters of padding, then the limits: a longest text of 3 gives 5 and is raised to 6,
    // one of 80 is held at 60.
    for (qsizetype i = 0; i < cols.size(); ++i)
        worksheet_set_column(sheet.worksheet(), static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                             std::clamp(widths[i] + 2.0, kMinWidth, kMaxWidth), nullptr);
    // Keeps the caption row in view while the list scrolls.
    worksheet_freeze_panes(sheet.worksheet(), 1, 0);

    // Holds the first error from here on: the loops below stop at it, and the row pass is skipped
    // if a caption failed.
    lxw_error err = LXW_NO_ERROR;
    for (qsizetype i = 0; i < cols.size() && err == LXW_NO_ERROR; ++i)
        err = sheet.header(static_cast<lxw_col_t>(i), captions.at(i));

    // List rows written so far, across all levels of a tree. It also gives the sheet row, which is
    // one higher because the captions take row 0.
    qint64 written = 0;
    bool cancelled = false;
    bool tooMany = false;
    auto write = [&](const QModelIndex &parent, int r) {
        // Runs at rows 0, 500, 1000 and so on, before the row is written, so a cancel made before
        // the start leaves no list rows.
        if (progress && written % kProgressStep == 0) {
            progress->setValue(written);
            if (progress->cancelled()) {
                cancelled = true;
                return false;
            }
        }
        // Sheet rows run from 0 to LXW_ROW_MAX - 1 and the captions use one, so LXW_ROW_MAX - 1
        // list rows fit. A longer list fails as a whole and is not cut short.
        if (written + 1 >= LXW_ROW_MAX) {
            tooMany = true;
            return false;
        }
        const auto row = static_cast<lxw_row_t>(written + 1);
        for (qsizetype i = 0; i < cols.size() && err == LXW_NO_ERROR; ++i)
            err = sheet.cell(row, static_cast<lxw_col_t>(i), cellValue(model, model->index(r, cols.at(i), parent)),
                             i < decimals.size() ? decimals.at(i) : -1);
        ++written;
        return err == LXW_NO_ERROR;
    };
    if (err == LXW_NO_ERROR)
        forEachRow(model, {}, write);

    // Reports the rest after the last full step: a list of 1200 rows stood at 1000. It also
    // catches a cancel made since then.
    if (!cancelled && progress) {
        progress->setValue(written);
        cancelled = progress->cancelled();
    }
    // Tested before the errors, and error stays empty: a cancel is not reported as a failure.
    if (cancelled)
        return false;
    if (tooMany)
        return fail(error, u"Dosya yazılamadı: %1\nExcel bir sayfada en çok %2 satır tutabilir."_s
                               .arg(QDir::toNativeSeparators(path))
                               .arg(LXW_ROW_MAX));
    if (err != LXW_NO_ERROR)
        return fail(error, u"Dosya yazılamadı: %1\n%2"_s.arg(QDir::toNativeSeparators(path),
                                                             QString::fromUtf8(lxw_strerror(err))));

    wbGuard.wb = nullptr; // workbook_close frees it, whatever the outcome
    // The .xlsx package is put together only here, so trouble such as a full disk can still show
    // up now, while the target is untouched.
    err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        return fail(error, u"Dosya yazılamadı: %1\n%2"_s.arg(QDir::toNativeSeparators(path),
                                                             QString::fromUtf8(lxw_strerror(err))));

    // A replaced file keeps its permissions; a new one gets what the user's umask gives
    // any new file (the temporary file was made private to the user).
    if (target.exists())
        QFile::setPermissions(guard.path, QFile::permissions(path));
    else
        ::chmod(QFile::encodeName(guard.path).constData(), 0666 & ~currentUmask());

    // rename() replaces the target in one step: the old file stays until the new one is complete.
    std::error_code ec;
    // The overload with an error code reports failure through ec instead of throwing.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(guard.path).toStdString()),
                            std::filesystem::path(QFile::encodeName(target.absoluteFilePath()).toStdString()),
                            ec);
    if (ec)
        return fail(error, u"Dosya yazılamadı: %1\n%2"_s.arg(QDir::toNativeSeparators(path),
                                                             QString::fromStdString(ec.message())));
    // Set only after the rename: until then each return must still remove the temporary file.
    guard.keep = true;
    return true;
}

} // namespace kv::ui
