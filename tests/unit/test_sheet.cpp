// The first worksheet of .xls and .xlsx workbooks as the imports read it: cell texts
// by row and column, whatever wrote the file.

#include "TestSupport.h"
#include "Workbooks.h"
#include "sheet/Sheet.h"
#include "sheet/SheetText.h"
#include "sheet/XlsSheet.h"
#include "xlsx/XlsxReader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <limits>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// GoogleTest finds PrintTo by the namespace of the argument's type, so it has to stand in Qt's
// namespace, where QString lives. A failed comparison then shows readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using kv::Sheet;

QString fixture(const QString &name)
{
    return kvtest::sharedFixtures() + u"/xlsx/"_s + name;
}

// Rows and columns count from 1, as in Excel. An empty text stands for an empty cell and for a
// place outside the sheet alike.
struct TextCase
{
    int row;
    int column;
    QString text;
};

// A wrong cell does not stop the loop; the trace names its row and column, so one run shows every
// cell that differs.
void expectTexts(const Sheet &sheet, const QList<TextCase> &cases)
{
    for (const TextCase &c : cases) {
        SCOPED_TRACE(u"row %1, column %2"_s.arg(c.row).arg(c.column).toStdString());
        EXPECT_EQ(sheet.text(c.row, c.column), c.text);
    }
}

// A failed open is recorded here, but the caller still gets null and has to check it before using
// the sheet.
std::unique_ptr<Sheet> openOk(const QString &path)
{
    QString error;
    auto sheet = Sheet::open(path, &error);
    EXPECT_TRUE(sheet) << error.toStdString();
    return sheet;
}

TEST(Sheet, NumbersReadInTheirShortestExactDecimalForm)
{
    // Decimals use a comma and have no thousands separator. Small and large values are written out
    // without an exponent, negative zero loses its sign, and a value that is no number gives empty
    // text.
    const struct
    {
        double value;
        QString text;
    } cases[] = {
        {12.5, u"12,5"_s},
        {1.234, u"1,234"_s}, // not a thousand and more
        {0.1, u"0,1"_s},
        {-0.5, u"-0,5"_s},
        {100, u"100"_s},
        {8690123456789.0, u"8690123456789"_s}, // a barcode, no exponent
        {0.0000001, u"0,0000001"_s},
        {-0.0, u"0"_s},
        {std::numeric_limits<double>::quiet_NaN(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Sheet::numberText(c.value), c.text);
        // The not-a-number case has no text to read back. For the others the text, with a dot for
        // the comma, must parse to the very same double; "0" passes for -0.0 because the two
        // compare equal.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(QString(c.text).replace(u',', u'.').toDouble(), c.value); // exact
        }
    }
}

TEST(Sheet, NumberFormatsTellDatesAndTimesFromNumbers)
{
    using K = kv::XlsxNumberKind;
    // Letters count only outside quotes, brackets and escapes: "day" in quotes and the d of [Red]
    // make no date, yet [h] does mean hours. An m is a month or a minute by its neighbours, so
    // mmm-yy is a date and mm:ss a time. The E of 0.00E+00 is an exponent.
    const struct
    {
        QString code;
        K kind;
    } cases[] = {
        {u"General"_s, K::Plain},
        {u"0.00"_s, K::Plain},
        {u"0.00E+00"_s, K::Plain},
        {u"#,##0.00 \"TL\""_s, K::Plain},
        {u"[Red]#,##0;[Blue]-#,##0"_s, K::Plain},
        {u"\"day\" 0"_s, K::Plain},
        {u"dd/mm/yyyy"_s, K::Date},
        {u"[$-41F]dd.mm.yyyy"_s, K::Date},
        {u"mmm-yy"_s, K::Date},
        {u"d\\.m\\.yyyy"_s, K::Date},
        {u"hh:mm"_s, K::Time},
        {u"mm:ss"_s, K::Time},
        {u"[h]:mm:ss"_s, K::Time},
        {u"h:mm AM/PM"_s, K::Time},
        {u"dd/mm/yyyy hh:mm"_s, K::DateTime},
        {u"yyyy-mm-dd;@"_s, K::Date},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(kv::XlsxReader::kindOfFormat(c.code), c.kind);
    }
}

TEST(Sheet, ReadsTheFirstWorksheetOfAnXlsxAsText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"fiyat listesi.xlsx"_s);
    // The second sheet is one row of 12 columns, wider than the first sheet's 9, so cells or sizes
    // taken from the wrong sheet would show in the counts below.
    kvtest::writeXlsx(path,
                      {
                          {u"Kod"_s, u"Ad"_s, u"Fiyat"_s},
                          {u"A-1"_s, u"Çelik Halat ğüşıöç"_s, 12.5, QDate(2024, 3, 5), QTime(14, 30, 5),
                           QDateTime(QDate(2024, 3, 5), QTime(9, 5, 0)), true, false, 8690123456789.0},
                          {},
                          {{}, {}, -3},
                      },
                      {{u"ikinci sayfa"_s}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
    const auto sheet = openOk(path);
    ASSERT_TRUE(sheet);
    // The empty third row still counts, because a row after it has a value. The column count is
    // that of the widest row, the second.
    EXPECT_EQ(sheet->rowCount(), 4);
    EXPECT_EQ(sheet->columnCount(), 9);
    expectTexts(*sheet, {
                            {1, 1, u"Kod"_s},
                            {2, 1, u"A-1"_s},
                            {2, 2, u"Çelik Halat ğüşıöç"_s},
                            {2, 3, u"12,5"_s},
                            {2, 4, u"05.03.2024"_s},
                            {2, 5, u"14:30:05"_s},
                            {2, 6, u"05.03.2024 09:05:00"_s},
                            {2, 7, u"DOĞRU"_s},
                            {2, 8, u"YANLIŞ"_s},
                            {2, 9, u"8690123456789"_s},
                            {3, 1, QString()},
                            {4, 3, u"-3"_s},
                            {5, 1, QString()}, // past the end
                            {1, 10, QString()},
                            {0, 1, QString()},
                            {1, 0, QString()},
                        });
}

TEST(Sheet, ReadsRealWorkbooksOfOtherPrograms)
{
    // The row count is that of the whole sheet, while the cells are samples.
    const struct
    {
        QString file;
        int rows;
        QList<TextCase> cells;
    } cases[] = {
        {u"issues.xlsx"_s,
         6,
         {{1, 1, u"1"_s}, {2, 1, u"1,5"_s}, {3, 1, u"ab"_s}, {4, 1, u"YANLIŞ"_s}, {5, 1, u"test"_s},
          {6, 1, u"20.10.2016"_s}}},
        // The same workbook saved as .xls: its number, text and date cells.
        {u"issues.xls"_s, 6, {{1, 1, u"1"_s}, {2, 1, u"1,5"_s}, {5, 1, u"test"_s}, {6, 1, u"20.10.2016"_s}}},
        {u"inventory-table.xlsx"_s, 5, {{1, 3, u"Quantity"_s}, {3, 2, u"Banana"_s}, {3, 3, u"200"_s}}},
        {u"test2.xls"_s,
         24,
         {{1, 1, u"a"_s}, {2, 1, u"2"_s}, {2, 5, u"Plugger"_s}, {3, 2, QString()},
          {11, 2, u"cette ligne est écrite en français"_s}}},
        {u"vietnamese-utf8.xls"_s, 7, {{1, 1, u"Mô tả"_s}, {2, 1, u"BÙN SÉT"_s}, {7, 1, u"SÉT lẫn kết vón silic"_s}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const auto sheet = openOk(fixture(c.file));
        // Going on to the next file keeps one unreadable workbook from hiding the results of the
        // others; openOk has already recorded the failure.
        if (!sheet)
            continue;
        EXPECT_EQ(sheet->rowCount(), c.rows);
        expectTexts(*sheet, c.cells);
    }
}

TEST(Sheet, RefusesWhatItCannotReadWithATurkishMessage)
{
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so its bytes are on disk before the path is
    // used. EXPECT is used because ASSERT cannot return from a function that gives back a value.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QFile xls(fixture(u"test2.xls"_s));
    ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
    const QByteArray xlsBytes = xls.readAll();
    // A complete workbook is written first, so that the half file below is broken by nothing but
    // the cut.
    kvtest::writeXlsx(dir.filePath(u"tam.xlsx"_s), {{u"a"_s}});
    QFile full(dir.filePath(u"tam.xlsx"_s));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray xlsxBytes = full.readAll();
    kvtest::writeEncryptedXlsx(dir.filePath(u"parolali.xlsx"_s));
    kvtest::writeProtectedXls(dir.filePath(u"parolali.xls"_s));

    const QString unreadable = u"Excel dosyası okunamadı: "_s;
    const QString locked = u"Excel dosyası parola ile korunuyor: "_s;
    // The unreadable files are a missing one, plain text named .xls, an empty file, two cut short,
    // one that keeps its size but is zero after the first 512 bytes, and one that ends the reader
    // process. Workbooks with a password get a message of their own, so the user knows that the
    // file is not damaged.
    const struct
    {
        QString path;
        QString start;
    } cases[] = {
        {dir.filePath(u"yok.xlsx"_s), unreadable},
        {write(u"metin.xls"_s, "Kod;Ad\nA-1;Halat\n"), unreadable},
        {write(u"bos.xlsx"_s, {}), unreadable},
        {write(u"yarim.xls"_s, xlsBytes.left(3000)), unreadable},
        {write(u"yarim.xlsx"_s, xlsxBytes.left(xlsxBytes.size() / 2)), unreadable},
        {write(u"sifir.xls"_s, xlsBytes.left(512) + QByteArray(xlsBytes.size() - 512, '\0')), unreadable},
        // FreeXL crashes on this one (found by the fuzz target): its reader process ends, the program does not.
        {kvtest::sourceDir() + u"/tests/fuzz/seeds/sheet/freexl-crash.xls"_s, unreadable},
        {dir.filePath(u"parolali.xlsx"_s), locked},
        {dir.filePath(u"parolali.xls"_s), locked},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString error;
        EXPECT_FALSE(Sheet::open(c.path, &error));
        // The start, the path in the system's own notation and the line break are fixed; the
        // reason on the following line is left open here.
        EXPECT_TRUE(error.startsWith(c.start + QDir::toNativeSeparators(c.path) + u'\n')) << error.toStdString();
    }
}

// A workbook of a few kilobytes can show one long shared string in thousands of
// cells: the answer is refused once it passes the limit, before it is all in memory.
TEST(Sheet, AWorkbookThatWouldBlowUpIsRefused)
{
    QTemporaryDir dir;
    const QString text(8000, u'k');
    // Each row shows the text in 4 cells, so 100 rows make 100 × 4 × 8000 = 3,200,000 bytes. The
    // second case divides the limit by the 32,000 bytes of a row and adds ten rows, which is more
    // than the rounding down can take away. The last fills all 65,536 rows an .xls sheet can have,
    // about 2.1 GB of text.
    const struct
    {
        const char *name;
        int rows;
        bool refused;
    } cases[] = {
        {"a hundred cells", 100, false},
        {"past the limit", int(kv::kMaxXlsAnswerBytes / 8000 / 4) + 10, true},
        // Far past it: stopped as the output passes the limit, the rest never read.
        {"the whole sheet", 65536, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + u".xls"_s);
        kvtest::writeSharedStringXls(path, text, c.rows, 4);
        // At most 16 bytes a cell and 16 KB besides, or 22,784 bytes for a hundred rows: the file
        // itself stays small, so a refusal must come from the size of the answer.
        EXPECT_LT(QFileInfo(path).size(), 16 * 4 * c.rows + 16384);
        QString error;
        const std::unique_ptr<Sheet> sheet = Sheet::open(path, &error);
        if (!c.refused) {
            ASSERT_TRUE(sheet) << error.toStdString();
            EXPECT_EQ(sheet->rowCount(), c.rows);
            // The last cell of the last row shows that the answer was read to its end.
            EXPECT_EQ(sheet->text(c.rows, 4), text);
            continue;
        }
        EXPECT_FALSE(sheet);
        EXPECT_EQ(error, u"Excel dosyası okunamadı: %1\nÇalışma sayfasının verisi 32 MB'ı aşıyor; bu kadar büyük bir "
                         "sayfa okunmaz. Sayfayı bölüp parça parça aktarınız."_s
                             .arg(QDir::toNativeSeparators(path)));
    }
}

// The reader's own answer: a cell longer than Excel holds is refused, and the reader
// runs with its limits (a stand-in reader that reports them).
TEST(Sheet, TheXlsReaderIsHeldInLimits)
{
    QTemporaryDir dir;
    kv::setXlsReaderProgram(QString::fromUtf8(KV_XLS_STANDIN));
    const auto restore = qScopeGuard([] { kv::setXlsReaderProgram({}); });
    auto ask = [&](const QString &name, const QByteArray &what) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(what);
        return f.fileName();
    };

    QString error;
    const std::unique_ptr<Sheet> limits = kv::openXls(ask(u"limits.xls"_s, "limits\n"), &error);
    ASSERT_TRUE(limits) << error.toStdString();
    EXPECT_EQ(limits->text(1, 1), u"%1 60 0 0"_s.arg(kv::kXlsReaderAddressSpace));

    const struct
    {
        // The longest text allowed passes and one byte more is refused. The last length, 2^40,
        // would become 0 if it were cut to 32 bits, and so slip under the limit.
        qint64 bytes;
        bool refused;
    } cells[] = {{kv::kMaxXlsCellBytes, false}, {kv::kMaxXlsCellBytes + 1, true}, {qint64(1) << 40, true}};
    for (const auto &c : cells) {
        SCOPED_TRACE(c.bytes);
        const QString path = ask(u"uzun_%1.xls"_s.arg(c.bytes), "long " + QByteArray::number(c.bytes) + '\n');
        // The error text is shared by the cases, so it is emptied to keep an earlier message from
        // passing for this one.
        error.clear();
        const std::unique_ptr<Sheet> sheet = kv::openXls(path, &error);
        if (!c.refused) {
            ASSERT_TRUE(sheet) << error.toStdString();
            EXPECT_EQ(sheet->text(1, 1).size(), c.bytes);
            continue;
        }
        EXPECT_FALSE(sheet);
        EXPECT_EQ(error, u"Excel dosyası okunamadı: %1\n1. satır, 1. sütundaki hücrenin metni Excel'in bir hücrede "
                         "tutabileceğinden uzun; dosya bozuk olabilir."_s
                             .arg(QDir::toNativeSeparators(path)));
    }
}

// The full message the probe is expected to print when it finds no reader to run.
QString sheetUnreadableText(const QString &path)
{
    return kv::sheetUnreadable(path, u"Excel 97-2003 okuyucusu (velvora-xls) çalıştırılamadı."_s);
}

// A program outside the build tree runs only the reader beside it, never the build's.
TEST(Sheet, AnInstalledProgramRunsOnlyTheReaderBesideIt)
{
    QTemporaryDir dir;
    const QString installed = dir.filePath(u"opt"_s);
    ASSERT_TRUE(QDir().mkpath(installed));
    const QString probe = installed + u"/xls_probe"_s;
    // The probe is copied out of the build tree because the place it runs from decides which
    // reader it may use.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_XLS_PROBE), probe));
    const QString xls = dir.filePath(u"bir.xls"_s);
    kvtest::writeSharedStringXls(xls, u"Halat"_s, 1, 1);
    // The probe gets the workbook's path and prints either the cell's text or the error, so its
    // output alone tells the two runs apart.
    const auto run = [&] {
        QProcess p;
        p.start(probe, {xls});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // A reader does exist in the build tree at this point, so this message shows that the probe
    // did not fall back to it. Once the reader is copied beside the probe, the same call gives the
    // cell.
    EXPECT_EQ(run(), sheetUnreadableText(xls));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_XLS_READER_BUILT), installed + u"/velvora-xls"_s));
    EXPECT_EQ(run(), u"Halat"_s);
}

} // namespace
