/*
 * Checks reading .xlsx workbooks into typed cells and exporting item models to them. The reading
 * tests open real workbooks and small packages built here byte by byte, down to the zip records,
 * so that unusual and broken markup can be tried. The export tests write a model to a temporary
 * folder and read the result back with the same reader, which ties the two halves together. A
 * recording progress object notes the steps of an export and can cancel it. Besides the cells,
 * these tests watch the folder and the file modes, since a cancelled or failed export must leave
 * the old file and no other trace.
 */
#include "TestSupport.h"
#include "data/DatasetModel.h"
#include "ui/Dialogs.h"
#include "ui/XlsxExport.h"
#include "xlsx/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>

using namespace Qt::StringLiterals;

// These have to be in Qt's namespace for GoogleTest to find them. They are inline because the same
// QString printer is also defined in another test file, and two plain definitions would clash if
// both were linked into one program.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// The type name comes first, since a number and its text would otherwise print alike. The text is
// cut at 60 characters because one tested cell holds 32,767.
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << v.typeName() << '(' << v.toString().left(60).toStdString() << ')';
}
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}
QT_END_NAMESPACE

namespace {

using kv::XlsxReader;

QString fixture(const QString &name)
{
    return kvtest::sharedFixtures() + u"/xlsx/"_s + name;
}

// The checksum that zip stores for each part, worked out bit by bit; no table is needed for parts
// this small.
quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        // The cast keeps a byte above 127 from becoming a negative number, whose sign bits would
        // change the upper 24 bits of the sum.
        crc ^= static_cast<uchar>(ch);
        // The subtraction makes a mask out of the lowest bit: 1 gives all ones and the polynomial
        // is mixed in, 0 gives zero and the step is a plain shift.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip of stored (uncompressed) parts, as plain as the format allows.
void writeZip(const QString &path, const QList<std::pair<QString, QByteArray>> &parts)
{
    // Both are filled in the same pass: body gets each part's header and bytes, directory gets a
    // second record that repeats them and says where the part starts. The file is body, directory
    // and end record, in this order.
    QByteArray body, directory;
    // Zip numbers have their low byte first, so 0x0800 is written as 00 08. put32 relies on this
    // and writes its low half before its high half.
    auto put16 = [](QByteArray &b, quint32 v) { b.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); };
    auto put32 = [&](QByteArray &b, quint32 v) {
        put16(b, v & 0xFFFF);
        put16(b, v >> 16);
    };
    for (const auto &[name, bytes] : parts) {
        // The length fields count bytes, not characters, and a Turkish letter takes two bytes in
        // UTF-8, so the encoded name is what gets measured.
        const QByteArray n = name.toUtf8();
        const quint32 crc = crc32Of(bytes);
        // Taken before anything of this part is appended, so it points at the part's header. The
        // first part is at 0, the second at 30 bytes of header plus the first part's name and
        // content.
        const auto offset = static_cast<quint32>(body.size());
        put32(body, 0x04034b50);
        put16(body, 20);
        put16(body, 0x0800); // UTF-8 names
        put16(body, 0);      // stored
        put32(body, 0);      // time, date
        put32(body, crc);
        // The compressed and the full size are the same number, because stored parts are not
        // compressed.
        put32(body, static_cast<quint32>(bytes.size()));
        put32(body, static_cast<quint32>(bytes.size()));
        put16(body, static_cast<quint32>(n.size()));
        put16(body, 0);
        // Name and content follow the fixed 30 bytes directly, as the extra field has length zero.
        body += n + bytes;

        // The directory record repeats the values of the local header, and the two must agree. It
        // is 46 bytes long before the name.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0x0800);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, static_cast<quint32>(bytes.size()));
        put32(directory, static_cast<quint32>(bytes.size()));
        put16(directory, static_cast<quint32>(n.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        // A reader goes to the directory first and finds each part through this offset.
        put32(directory, offset);
        directory += n;
    }
    QByteArray end;
    put32(end, 0x06054b50);
    // Two 16-bit disk numbers in one write, both zero for an archive in a single file.
    put32(end, 0);
    // The same count twice: the entries on this disk and the entries in all.
    put16(end, static_cast<quint32>(parts.size()));
    put16(end, static_cast<quint32>(parts.size()));
    put32(end, static_cast<quint32>(directory.size()));
    // The directory starts right where the body ends, so the size of the body is its offset.
    put32(end, static_cast<quint32>(body.size()));
    put16(end, 0);
    QFile f(path);
    // A failed ASSERT leaves this function but not the calling test, which then goes on and fails
    // when it opens the workbook.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(body + directory + end);
}

const QByteArray kMainNs = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";

// A workbook of one worksheet "A" with the given worksheet part and, when given,
// shared strings.
void writeOneSheet(const QString &path, const QByteArray &sheetXml, const QByteArray &sharedXml = {})
{
    // The relationship types share this beginning; the last word, worksheet or sharedStrings, is
    // added to it below.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The package has no _rels/.rels, so the reader has to find xl/workbook.xml without being
    // pointed to it. The shared strings are listed as a relationship even when that part is not
    // written, which the reader has to accept as well.
    QList<std::pair<QString, QByteArray>> parts = {
        {u"xl/workbook.xml"_s,
         "<workbook " + kMainNs + R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                                  R"(<sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {u"xl/_rels/workbook.xml.rels"_s,
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type=")" +
             rel + R"(worksheet" Target="worksheets/sheet1.xml"/>)" + R"(<Relationship Id="rId2" Type=")" + rel +
             R"(sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
        {u"xl/worksheets/sheet1.xml"_s, sheetXml},
    };
    // Without shared strings the part is left out altogether, not written empty, since an empty
    // part would be broken XML.
    if (!sharedXml.isEmpty())
        parts.append({u"xl/sharedStrings.xml"_s, sharedXml});
    writeZip(path, parts);
}

// Hidden and system files are listed too, so a temporary file left behind under a dotted name is
// noticed.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Sheets count from 0, rows and columns from 1. An expected value left as {} means that the cell
// holds nothing.
struct CellCase
{
    int sheet;
    int row;
    int column;
    QVariant expected;
};

void expectCells(const XlsxReader &r, const QList<CellCase> &cases)
{
    for (const CellCase &c : cases) {
        SCOPED_TRACE(u"sheet %1, row %2, column %3"_s.arg(c.sheet).arg(c.row).arg(c.column).toStdString());
        const QVariant v = r.cell(c.sheet, c.row, c.column);
        // The type is compared on its own because QVariant converts numbers when it compares: an
        // integer 1 would equal the double 1.0, and a change of the cell's type would pass
        // unnoticed.
        EXPECT_EQ(v.typeId(), c.expected.typeId());
        EXPECT_EQ(v, c.expected);
    }
}

// ---- reading ------------------------------------------------------------------

TEST(XlsxReader, ExcelDateFollowsThe1900System)
{
    // Day 60 does not exist in the real calendar, so the days before it and those from 61 on need
    // different offsets: 59 is 28 February and 61 is 1 March. Values below 1 and above 2958465
    // give no date, and the fraction 0.5 alone is a time without a day.
    const struct
    {
        double serial;
        QDate date;
    } cases[] = {
        {1, QDate(1900, 1, 1)},
        {59, QDate(1900, 2, 28)},
        {60, QDate()}, // Excel's 29 Feb 1900
        {61, QDate(1900, 3, 1)},
        {42663, QDate(2016, 10, 20)},
        {45658.75, QDate(2025, 1, 1)}, // the time part does not move the day
        {2958465, QDate(9999, 12, 31)},
        {2958466, QDate()},
        {0.5, QDate()},
        {-3, QDate()},
        {std::numeric_limits<double>::quiet_NaN(), QDate()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(XlsxReader::excelDate(c.serial), c.date);
    }
}

TEST(XlsxReader, ReadsAnExcelTableWorkbook)
{
    XlsxReader r;
    ASSERT_TRUE(r.open(fixture(u"inventory-table.xlsx"_s))) << r.errorString().toStdString();
    EXPECT_EQ(r.sheetNames(), QStringList{u"Sheet1"_s});
    EXPECT_EQ(r.rowCount(0), 5);
    EXPECT_EQ(r.columnCount(0), 3);
    // The numbers come back as doubles, even whole ones like 200. The last two cells lie one row
    // and one column past the table and hold nothing.
    expectCells(r, {
                       {0, 1, 1, u"Item"_s},
                       {0, 1, 3, u"Quantity"_s},
                       {0, 3, 2, u"Banana"_s},
                       {0, 3, 3, 200.0},
                       {0, 5, 1, 4.0},
                       {0, 5, 2, u"Pear"_s},
                       {0, 6, 1, {}},
                       {0, 1, 4, {}},
                   });
}

TEST(XlsxReader, FollowsTheWorkbookSheetOrderAndValueTypes)
{
    XlsxReader r;
    ASSERT_TRUE(r.open(fixture(u"issues.xlsx"_s))) << r.errorString().toStdString();
    // The parts are numbered in another order than the sheets.
    EXPECT_EQ(r.sheetNames(), (QStringList{u"datatypes"_s, u"Sheet1"_s, u"issue2"_s, u"issue5"_s, u"issue6"_s,
                                           u"spc_chrs"_s}));
    // The date in row 6 of the first sheet is still its serial number 42663, because cell() does
    // not look at formats; the caller turns it into a date with excelDate, as below. A zero is a
    // value and differs from the empty cell above it.
    expectCells(r, {
                       {0, 1, 1, 1.0},
                       {0, 2, 1, 1.5},
                       {0, 3, 1, u"ab"_s}, // a formula's cached text
                       {0, 4, 1, false},
                       {0, 5, 1, u"test"_s},
                       {0, 6, 1, 42663.0},
                       {1, 1, 1, {}},
                       {1, 2, 1, 0.0},
                       {2, 3, 1, 3.0},
                       {2, 3, 2, u"c"_s},
                       {3, 1, 1, 0.5},
                       {5, 1, 1, u"&"_s},
                       {5, 2, 1, u"<"_s},
                       {5, 6, 1, u"☺"_s},
                       {5, 8, 1, u"àâéêèçöïî«»"_s},
                   });
    EXPECT_EQ(XlsxReader::excelDate(r.cell(0, 6, 1).toDouble()), QDate(2016, 10, 20));
    EXPECT_EQ(r.rowCount(1), 2);
    EXPECT_EQ(r.rowCount(4), 4); // row 6 has a formatted cell without a value
}

TEST(XlsxReader, HandlesWhatOtherWritersLeaveOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"crafted.xlsx"_s);
    // The r prefix is declared too, as the sheet elements name their parts through r:id.
    const QByteArray ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                          R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The main part has an unusual name and is found through _rels/.rels. The first sheet listed
    // is in s2.xml, reached by rId9, so neither sheet ids nor part names give the order. One
    // target starts at the package root and the other contains "..", and both must be resolved.
    // The strings add text in several runs, a phonetic reading that is not part of the text, and
    // escaped control characters.
    writeZip(
        path,
        {
            {u"_rels/.rels"_s,
             R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="a" Type=")" +
                 rel + R"(officeDocument" Target="/xl/book.xml"/></Relationships>)"},
            {u"xl/book.xml"_s,
             "<workbook " + ns +
                 R"(><workbookPr date1904="1"/><sheets>)"
                 R"(<sheet name="Ürünler" sheetId="5" r:id="rId9"/><sheet name="Özet" sheetId="1" r:id="rId1"/>)"
                 "</sheets></workbook>"},
            {u"xl/_rels/book.xml.rels"_s,
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type=")" +
                 rel +
                 R"(worksheet" Target="sheets/../sheets/s1.xml"/>)"
                 R"(<Relationship Id="rId9" Type=")" +
                 rel +
                 R"(worksheet" Target="/xl/sheets/s2.xml"/>)"
                 R"(<Relationship Id="rId3" Type=")" +
                 rel +
                 R"(sharedStrings" Target="strings.xml"/>)"
                 "</Relationships>"},
            {u"xl/strings.xml"_s,
             "<sst " + ns +
                 ">"
                 "<si><t>Düz</t></si>"
                 R"(<si><r><rPr><b/></rPr><t>Kalın</t></r><r><t xml:space="preserve"> ve ince </t></r></si>)"
                 R"(<si><t>İĞNE</t><rPh sb="0" eb="1"><t>fonetik</t></rPh></si>)"
                 "<si><t>Satır1_x000D__x000A_Satır2</t></si>"
                 "</sst>"},
            {u"xl/sheets/s1.xml"_s,
             "<worksheet " + ns +
                 R"(><sheetData><row r="2"><c r="B2" t="s"><v>0</v></c></row></sheetData></worksheet>)"},
            {u"xl/sheets/s2.xml"_s,
             "<worksheet " + ns +
                 "><sheetData>"
                 // A1 and C1, no B1
                 R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="C1"><v>1.5E3</v></c></row>)"
                 // no row or cell numbers at all: row 2, columns 1..4
                 R"(<row><c t="inlineStr"><is><t>şçö</t></is></c><c t="b"><v>1</v></c><c t="e"><v>#DIV/0!</v></c>)"
                 R"(<c t="str"><f>A1</f><v>Kalın ve ince </v></c></row>)"
                 // a numbered row after an unnumbered one; a cell without r after D4
                 R"(<row r="4"><c r="D4" t="s"><v>2</v></c><c><v>-7</v></c><c r="G4" s="3"/></row>)"
                 // again unnumbered: row 5
                 R"(<row><c t="s"><v>3</v></c><c r="B5" t="inlineStr"><is><r><t>a</t></r><r><t>b</t></r></is></c></row>)"
                 "</sheetData></worksheet>"},
        });

    XlsxReader r;
    ASSERT_TRUE(r.open(path)) << r.errorString().toStdString();
    EXPECT_EQ(r.sheetNames(), (QStringList{u"Ürünler"_s, u"Özet"_s}));
    EXPECT_TRUE(r.uses1904Dates());
    // A row without a number follows the one before it: 1, then 2, then the numbered 4, then 5.
    // Row 3 is missing, yet it counts as an empty row.
    EXPECT_EQ(r.rowCount(0), 5);
    // The cell without a reference comes after D4 and so is column 5, which makes it the last one
    // with a value.
    EXPECT_EQ(r.columnCount(0), 5); // G4 holds no value
    EXPECT_EQ(r.rowCount(1), 2);
    // 1.5E3 reads as 1500, an error cell as its text, and a Boolean as a Boolean. Spaces at the
    // end of a text stay. The escapes _x000D_ and _x000A_ become a carriage return and a line
    // feed.
    expectCells(r, {
                       {0, 1, 1, u"Kalın ve ince "_s},
                       {0, 1, 2, {}},
                       {0, 1, 3, 1500.0},
                       {0, 2, 1, u"şçö"_s},
                       {0, 2, 2, true},
                       {0, 2, 3, u"#DIV/0!"_s},
                       {0, 2, 4, u"Kalın ve ince "_s},
                       {0, 3, 1, {}},
                       {0, 4, 4, u"İĞNE"_s},
                       {0, 4, 5, -7.0},
                       {0, 4, 7, {}},
                       {0, 5, 1, u"Satır1\r\nSatır2"_s},
                       {0, 5, 2, u"ab"_s},
                       {1, 2, 2, u"Düz"_s},
                       {1, 1, 1, {}},
                   });
    // Out of range asks give nothing.
    EXPECT_FALSE(r.cell(2, 1, 1).isValid());
    EXPECT_FALSE(r.cell(-1, 1, 1).isValid());
    // Rows start at 1, so 0 is outside the sheet and must not be taken for the first row.
    EXPECT_FALSE(r.cell(0, 0, 1).isValid());
    EXPECT_EQ(r.rowCount(7), 0);
}

TEST(XlsxReader, RejectsWhatIsNoWorkbook)
{
    QTemporaryDir dir;
    const QByteArray ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    // Each case makes its own file at the path it is given; the missing file is the case that
    // makes none.
    const struct
    {
        const char *what;
        std::function<void(const QString &)> make;
    } cases[] = {
        {"missing file", [](const QString &) {}},
        {"plain text",
         [](const QString &p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("Kalem;Adet\n");
         }},
        {"zip without a workbook",
         [](const QString &p) {
             writeZip(p, {{u"readme.txt"_s, "x"}});
         }},
        {"broken worksheet xml",
         [&](const QString &p) {
             // The cell is never closed before its row ends, so the package itself is in order and
             // the fault shows only when the worksheet is read.
             writeOneSheet(p, "<worksheet " + ns + R"(><sheetData><row r="1"><c r="A1"><v>1</v></row></sheetData>)");
         }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(u"case%1.xlsx"_s.arg(++n));
        c.make(path);
        XlsxReader r;
        EXPECT_FALSE(r.open(path));
        // The message names the file in the system's own notation, so that a user who picked
        // several can tell which one failed.
        EXPECT_TRUE(r.errorString().contains(QDir::toNativeSeparators(path)))
            << r.errorString().toStdString();
        // Nothing half read may stay behind after a failed open.
        EXPECT_EQ(r.sheetCount(), 0);
    }
}

// Markup that other writers use and Excel does not: the worksheet and shared-string
// parts are read by the reader's own scanner, so its XML rules are checked here.
TEST(XlsxReader, ReadsTheXmlOfAnyWriterAndRefusesBrokenXml)
{
    // The cases put their cells between these two pieces, so each shows just the markup it is
    // about. Those that need something around the root element add it outside.
    const QByteArray open = "<worksheet " + kMainNs + "><sheetData><row r=\"1\">";
    const QByteArray close = "</row></sheetData></worksheet>";
    // The accepted cases include a prefix on every name, spaces around = and in closing tags, and
    // single quotes. CRLF and a lone CR both read as a line feed, as XML demands, and a number may
    // have spaces around it. A document type is refused even though its entity is never used, and
    // broken shared strings make the whole workbook fail although the worksheet is sound.
    const struct
    {
        const char *what;
        QByteArray sheet;
        QByteArray shared;
        QList<CellCase> cells;
        // False unless a case says otherwise, so the accepted cases can leave it out.
        bool refused = false;
    } cases[] = {
        {"prefixed names",
         R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)"
         R"(<x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>ön</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>)",
         {}, {{0, 1, 1, u"ön"_s}}},
        {"references", open + R"(<c r="A1" t="inlineStr"><is><t>a &lt;b&gt; &amp; &quot;c&apos; &#252;&#x15F;</t></is></c>)" + close,
         {}, {{0, 1, 1, u"a <b> & \"c' üş"_s}}},
        {"CDATA", open + R"(<c r="A1" t="str"><v><![CDATA[<1 & 2>]]></v></c>)" + close, {}, {{0, 1, 1, u"<1 & 2>"_s}}},
        {"declaration, comments, spaces",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\r\n<!-- made by hand -->" + open + "<!-- <c r=\"A1\"><v>9</v></c> -->\n<c r = 'A1' >\n<v> 12.5 </v></c >" +
             close + "\n",
         {}, {{0, 1, 1, 12.5}}},
        {"line ends", open + "<c r=\"A1\" t=\"inlineStr\"><is><t>a\r\nb\rc</t></is></c>" + close, {}, {{0, 1, 1, u"a\nb\nc"_s}}},
        {"empty elements", open + R"(<c r="A1" s="0"/><c r="B1"><v/></c><c r="C1" t="s"><v>0</v></c>)" + close,
         "<sst " + kMainNs + "><si><t>Ş&amp;Ç</t></si></sst>", {{0, 1, 1, {}}, {0, 1, 2, {}}, {0, 1, 3, u"Ş&Ç"_s}}},
        {"unclosed cell", open + R"(<c r="A1"><v>1</v>)" + close, {}, {}, true},
        {"document type", "<!DOCTYPE worksheet [<!ENTITY e \"x\">]>" + open + "<c r=\"A1\"><v>1</v></c>" + close, {},
         {}, true},
        {"unknown reference", open + R"(<c r="A1" t="str"><v>a&nbsp;b</v></c>)" + close, {}, {}, true},
        {"unquoted attribute", open + R"(<c r=A1><v>1</v></c>)" + close, {}, {}, true},
        {"second root", open + R"(<c r="A1"><v>1</v></c>)" + close + "<worksheet/>", {}, {}, true},
        {"bad shared strings", open + R"(<c r="A1" t="s"><v>0</v></c>)" + close, "<sst><si><t>x</si></sst>", {}, true},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(u"markup%1.xlsx"_s.arg(++n));
        writeOneSheet(path, c.sheet, c.shared);
        XlsxReader r;
        const bool opened = r.open(path);
        EXPECT_EQ(opened, !c.refused) << r.errorString().toStdString();
        if (!opened) {
            // The message has to give the line of the fault. This also shows that the refusal came
            // from the XML scanner and not from an earlier step such as opening the zip.
            EXPECT_TRUE(r.errorString().contains(u"okunamadı (satır "_s)) << r.errorString().toStdString();
            continue;
        }
        expectCells(r, c.cells);
    }
}

// ---- export -------------------------------------------------------------------

class RecordingProgress : public kv::ui::Progress
{
public:
    // Below zero, as by default, it never cancels and just keeps the reported values.
    explicit RecordingProgress(qint64 cancelAt = -1) : m_cancelAt(cancelAt) {}
    void setValue(qint64 value) override { values << value; }
    bool cancelled() const override
    {
        // Nothing is cancelled before the first report. With cancelAt 0 the first report is
        // enough; with 1000 the export runs on until it reports 1000 rows or more.
        return m_cancelAt >= 0 && !values.isEmpty() && values.last() >= m_cancelAt;
    }
    QList<qint64> values;

private:
    qint64 m_cancelAt;
};

// The model belongs to the given parent. With a null parent the caller has to delete it.
QStandardItemModel *numberedModel(int rows, QObject *parent)
{
    auto *m = new QStandardItemModel(rows, 2, parent);
    for (int r = 0; r < rows; ++r) {
        // Stored as an integer and not as text, so the export is expected to write a number: row
        // 1800 reads back as 1800.0.
        m->setData(m->index(r, 0), r + 1);
        m->setData(m->index(r, 1), u"Satır %1"_s.arg(r + 1));
    }
    return m;
}

TEST(XlsxExport, RoundTripKeepsTypesAndOrder)
{
    // Source columns: 0 name, 1 quantity, 2 price, 3 date, 4 balance, 5 note,
    // 6 stamp, 7 time, 8 approved, 9 picture.
    QStandardItemModel src(0, 10);
    const QString longText = QString(u"çok uzun açıklama "_s).repeated(2000); // 36,000 characters
    // Each row tries other edges: a full row with a picture, text beyond what an Excel cell holds,
    // a whole number of 2^53 + 1 with a date before 1900, and a row that is nearly empty.
    const struct
    {
        QString name;
        QVariant qty, price, date, balance, note, stamp, time, approved, picture;
    } rows[] = {
        {u"ğüşıöçİ Ltd. Şti."_s, 12, 1234.5, QDate(2024, 2, 29), -250.75, u"Öncelikli"_s,
         QDateTime(QDate(2024, 3, 1), QTime(13, 45, 30)), QTime(8, 5, 9), true, QByteArray("\x89PNG", 4)},
        {u"Ağaç İşleri"_s, -3, 0.125, QDate(1900, 2, 28), 0.0, longText, {}, {}, false, {}},
        {u"Çelik A.Ş."_s,
         qint64(9007199254740993),
         99999999.99,
         QDate(1899, 6, 15),
         -0.5,
         {},
         {},
         {},
         {},
         {}},
        {u"İzmir Şube"_s, {}, {}, QDate(2016, 10, 20), {}, u""_s, {}, {}, {}, {}},
    };
    for (const auto &row : rows) {
        QList<QStandardItem *> items;
        for (int c = 0; c < 10; ++c)
            items << new QStandardItem;
        const QVariant values[] = {row.name, row.qty,   row.price, row.date,     row.balance,
                                   row.note, row.stamp, row.time,  row.approved, row.picture};
        for (int c = 0; c < 10; ++c) {
            // A missing value leaves the item without any data, as a null from a query would, and
            // not with an empty text.
            if (!values[c].isValid())
                continue;
            items[c]->setData(values[c], kv::RawValueRole);
            // The display text must not win over the raw value.
            items[c]->setData(u"görünen %1"_s.arg(c), Qt::DisplayRole);
        }
        // This has to come after the loop, which has just given the column the text "görünen 0";
        // the proxy sorts by the display text and would otherwise see equal keys.
        items[0]->setData(row.name, Qt::DisplayRole); // sort key
        src.appendRow(items);
    }
    // A group header row of a grouping view: display text only.
    QList<QStandardItem *> group{new QStandardItem(u"Grup: Bölge İç Anadolu"_s)};
    for (int c = 1; c < 10; ++c)
        group << new QStandardItem;
    src.appendRow(group);

    // The proxy's order (by name, descending) differs from the source's.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&src);
    // With the view sorted, an export that read the source model or its row numbers would put the
    // rows in the wrong order.
    proxy.sort(0, Qt::DescendingOrder);

    // Sheet column n shows the source column at place n of this list. The balance, source column
    // 4, is sixth and so becomes sheet column 6; the checks below use the sheet's numbers.
    const QList<int> columns{3, 0, 2, 1, 5, 4, 6, 7, 8, 9};
    const QStringList headers{u"Tarih"_s,  u"Ünvanı"_s,       u"Birim Fiyat"_s, u"Miktar"_s, u"Not"_s,
                              u"Bakiye"_s, u"Kayıt Zamanı"_s, u"Saat"_s,        u"Onaylı"_s, u"Resim"_s};
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Teklifler ğüş.xlsx"_s);
    // The text is there beforehand to show that a successful export clears it.
    QString error = u"önceki"_s;
    RecordingProgress progress;
    ASSERT_TRUE(kv::ui::exportModelToXlsx(&proxy, columns, headers, path, &progress, &error))
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(entries(dir.path()), QStringList{u"Teklifler ğüş.xlsx"_s}); // no temporary file left
    // The four data rows and the group row make five, so the last report stands for the finished
    // work.
    EXPECT_EQ(progress.values.last(), 5);

    XlsxReader r;
    ASSERT_TRUE(r.open(path)) << r.errorString().toStdString();
    ASSERT_EQ(r.sheetCount(), 1);
    EXPECT_EQ(r.rowCount(0), 1 + proxy.rowCount());
    EXPECT_EQ(r.columnCount(0), columns.size());
    for (int c = 0; c < headers.size(); ++c)
        EXPECT_EQ(r.cell(0, 1, c + 1), QVariant(headers[c])) << c;

    const auto at = [&](int row, int column) { return r.cell(0, row, column); };
    QStringList names;
    // Sheet row 1 holds the headers, so the data starts at row 2. Names are in sheet column 2.
    for (int row = 2; row <= r.rowCount(0); ++row)
        names << at(row, 2).toString();
    QStringList expectedNames;
    for (int row = 0; row < proxy.rowCount(); ++row)
        expectedNames << proxy.index(row, 0).data(Qt::DisplayRole).toString();
    EXPECT_EQ(names, expectedNames);

    // The list starts at sheet row 2, hence the added 2. A name that is not found gives -1 + 2 =
    // 1, the header row, and the checks on it fail.
    const auto rowOf = [&](const QString &name) { return static_cast<int>(names.indexOf(name)) + 2; };
    const int first = rowOf(u"ğüşıöçİ Ltd. Şti."_s);
    const int second = rowOf(u"Ağaç İşleri"_s);
    const int third = rowOf(u"Çelik A.Ş."_s);
    const int fourth = rowOf(u"İzmir Şube"_s);
    const int grp = rowOf(u"Grup: Bölge İç Anadolu"_s);

    // What a cell cannot hold as a number goes as text: a date before Excel's first day and an
    // integer a double would round. Booleans are written as Evet and Hayır, long text is cut at
    // the 32,767 characters Excel allows, and the picture and the empty text leave no value at
    // all.
    const struct
    {
        int row;
        int column;
        QVariant expected;
    } cells[] = {
        {first, 3, 1234.5},
        {first, 4, 12.0},
        {first, 5, u"Öncelikli"_s},
        {first, 6, -250.75},
        {first, 9, u"Evet"_s},
        {first, 10, {}}, // the picture
        {second, 3, 0.125},
        {second, 4, -3.0},
        {second, 6, 0.0},
        {second, 5, longText.left(32767)},
        {second, 7, {}},
        {second, 9, u"Hayır"_s},
        {third, 1, u"15.06.1899"_s}, // before Excel's first day: text
        {third, 3, 99999999.99},
        {third, 4, u"9007199254740993"_s}, // a double would lose the last digit
        {third, 6, -0.5},
        {third, 5, {}},
        {fourth, 1, 42663.0},
        {fourth, 3, {}},
        {fourth, 4, {}},
        {fourth, 5, {}}, // empty text
        {grp, 2, u"Grup: Bölge İç Anadolu"_s},
        {grp, 1, {}},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(u"row %1, column %2"_s.arg(c.row).arg(c.column).toStdString());
        EXPECT_EQ(at(c.row, c.column).typeId(), c.expected.typeId());
        EXPECT_EQ(at(c.row, c.column), c.expected);
    }

    EXPECT_EQ(XlsxReader::excelDate(at(first, 1).toDouble()), QDate(2024, 2, 29));
    EXPECT_EQ(XlsxReader::excelDate(at(second, 1).toDouble()), QDate(1900, 2, 28));
    // A time stamp is one number: the whole part is the day, the rest the share of 86,400 seconds.
    // 13:45:30 is second 49,530, and since the fraction is not exact in binary, a thousandth of a
    // second is allowed.
    const double stamp = at(first, 7).toDouble();
    EXPECT_EQ(XlsxReader::excelDate(stamp), QDate(2024, 3, 1));
    EXPECT_NEAR((stamp - std::floor(stamp)) * 86400.0, 13 * 3600 + 45 * 60 + 30, 1e-3);
    EXPECT_NEAR(at(first, 8).toDouble() * 86400.0, 8 * 3600 + 5 * 60 + 9, 1e-3);
}

TEST(XlsxExport, GroupRowsPrecedeTheirMembersAndHeadersFallBackToTheModel)
{
    QStandardItemModel m(0, 2);
    m.setHorizontalHeaderLabels({u"Ürün"_s, u"Adet"_s});
    for (const QString &g : {u"Grup A"_s, u"Grup B"_s}) {
        auto *head = new QStandardItem(g);
        for (int i = 1; i <= 2; ++i)
            head->appendRow({new QStandardItem(g + u'-' + QString::number(i)), new QStandardItem(QString())});
        // A real number in place of the empty text, with no raw value beside it, so the export has
        // to take the type from the display value.
        head->child(0, 1)->setData(7, Qt::DisplayRole);
        m.appendRow({head, new QStandardItem});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"g.xlsx"_s);
    QString error;
    // An empty column list means all columns, and an empty header list means the model's own
    // labels. The progress object may be null.
    ASSERT_TRUE(kv::ui::exportModelToXlsx(&m, {}, {}, path, nullptr, &error)) << error.toStdString();

    XlsxReader r;
    ASSERT_TRUE(r.open(path)) << r.errorString().toStdString();
    QStringList first;
    for (int row = 1; row <= r.rowCount(0); ++row)
        first << r.cell(0, row, 1).toString();
    // A group is followed by its children before the next group begins, so "Grup A-1" is in sheet
    // row 3 and its number in column 2 of that row.
    EXPECT_EQ(first, (QStringList{u"Ürün"_s, u"Grup A"_s, u"Grup A-1"_s, u"Grup A-2"_s, u"Grup B"_s,
                                  u"Grup B-1"_s, u"Grup B-2"_s}));
    EXPECT_EQ(r.cell(0, 1, 2), QVariant(u"Adet"_s));
    EXPECT_EQ(r.cell(0, 3, 2), QVariant(7.0)); // a number given as display value stays a number
}

TEST(XlsxExport, ReportsProgressAndStopsOnCancelKeepingTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"liste.xlsx"_s);
    {
        // The block closes the old file before the export tries to replace it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("eski içerik");
    }
    QStandardItemModel *m = numberedModel(1800, nullptr);
    // The model was made without a parent, so this pointer deletes it even when an ASSERT leaves
    // the test early.
    std::unique_ptr<QStandardItemModel> owner(m);

    // A stop at the first report, and one in the middle, after rows have already been handled.
    for (const qint64 cancelAt : {qint64(0), qint64(1000)}) {
        SCOPED_TRACE(cancelAt);
        RecordingProgress progress(cancelAt);
        QString error = u"x"_s;
        EXPECT_FALSE(kv::ui::exportModelToXlsx(m, {0, 1}, {u"No"_s, u"Ad"_s}, path, &progress, &error));
        // A cancel returns false like a failure but with an empty error, which is how a caller
        // knows that there is nothing to tell the user. The text set beforehand shows that it was
        // cleared.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(entries(dir.path()), QStringList{u"liste.xlsx"_s});
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        // The old content survives even the later cancel, so the new rows cannot have been written
        // straight into the target file.
        EXPECT_EQ(old.readAll(), QByteArray("eski içerik"));
    }

    // Without a cancel the old file is replaced, and progress reaches the end step by step.
    RecordingProgress progress;
    QString error;
    ASSERT_TRUE(kv::ui::exportModelToXlsx(m, {1, 0}, {u"Ad"_s, u"No"_s}, path, &progress, &error))
        << error.toStdString();
    EXPECT_EQ(entries(dir.path()), QStringList{u"liste.xlsx"_s});
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    // At least four reports for 1800 rows, since a single jump to the end would leave the user
    // without progress and without a chance to cancel.
    EXPECT_GE(progress.values.size(), 4);
    EXPECT_EQ(progress.values.last(), 1800);
    XlsxReader r;
    ASSERT_TRUE(r.open(path)) << r.errorString().toStdString();
    EXPECT_EQ(r.rowCount(0), 1801);
    // The columns were asked for in reverse, so the text is in column 1 and the number in column
    // 2. The header makes the last row 1801.
    EXPECT_EQ(r.cell(0, 1801, 1), QVariant(u"Satır 1800"_s));
    EXPECT_EQ(r.cell(0, 1801, 2), QVariant(1800.0));
    EXPECT_TRUE(QFile::permissions(path) & QFile::ReadOwner);
}

// A new export is as private as the user's umask makes every new file; a replaced
// one keeps the permissions it had.
TEST(XlsxExport, NewFilesFollowTheUmask)
{
    QTemporaryDir dir;
    std::unique_ptr<QStandardItemModel> m(numberedModel(3, nullptr));
    // umask can only be read by setting it, so this call also puts a temporary value in place. The
    // setting is that of the whole process, and the guard restores it however the test ends.
    const mode_t before = ::umask(022);
    const auto restore = qScopeGuard([&] { ::umask(before); });
    // The mode is 0666 without the bits of the umask: 027 takes write from the group and
    // everything from others, which leaves 0640.
    const struct
    {
        mode_t umask;
        mode_t mode;
    } cases[] = {{077, 0600}, {027, 0640}, {022, 0644}, {002, 0664}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.umask);
        ::umask(c.umask);
        // The mask is written in octal with three digits, so 077 gives "liste_077.xlsx", the name
        // looked up again after the loop.
        const QString path = dir.filePath(u"liste_%1.xlsx"_s.arg(c.umask, 3, 8, QChar(u'0')));
        QString error;
        ASSERT_TRUE(kv::ui::exportModelToXlsx(m.get(), {0, 1}, {}, path, nullptr, &error)) << error.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // st_mode also holds the file type, so just the permission bits are compared.
        EXPECT_EQ(st.st_mode & 0777, c.mode);
    }
    // The loop made this file with mode 0600. The umask is now 002, under which a new file would
    // get 0664, so a replacement that did not carry the old permissions over would open a private
    // file to others.
    const QString kept = dir.filePath(u"liste_077.xlsx"_s);
    ::umask(002);
    // The error pointer may be null as well when the caller does not want the message.
    ASSERT_TRUE(kv::ui::exportModelToXlsx(m.get(), {0, 1}, {}, kept, nullptr, nullptr));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
}

TEST(XlsxExport, FailsWithAMessageAndLeavesNothing)
{
    QTemporaryDir dir;
    std::unique_ptr<QStandardItemModel> m(numberedModel(3, nullptr));

    // A folder that does not exist.
    {
        const QString path = dir.filePath(u"yok/alt/liste.xlsx"_s);
        QString error;
        EXPECT_FALSE(kv::ui::exportModelToXlsx(m.get(), {0, 1}, {}, path, nullptr, &error));
        EXPECT_TRUE(error.startsWith(u"Dosya yazılamadı: "_s + QDir::toNativeSeparators(path)))
            << error.toStdString();
        // The missing folders must not be created on the way to the failure.
        EXPECT_TRUE(entries(dir.path()).isEmpty());
    }
    // A column the model does not have.
    {
        const QString path = dir.filePath(u"liste.xlsx"_s);
        QString error;
        // The model has columns 0 and 1, so 5 is refused before any file appears in the folder.
        EXPECT_FALSE(kv::ui::exportModelToXlsx(m.get(), {0, 5}, {}, path, nullptr, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(entries(dir.path()).isEmpty());
    }
    // A folder we may not write in: a read-only folder, or for root (who writes
    // anywhere on disk) /proc.
    QString locked = dir.filePath(u"kilitli"_s);
    ASSERT_TRUE(QDir().mkdir(locked));
    // Reading and entering stay allowed, so the folder can still be listed below; just creating
    // files in it is denied.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    {
        QFile probe(locked + u"/deneme"_s);
        // Trying it out is the sure way to know, because root passes the permission check. The
        // probe file is removed again before the test moves on to /proc.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            locked = u"/proc"_s;
        }
    }
    // The chosen folder is tried once more, whichever it is. If it can be written to, the failure
    // cannot be brought about here and the test is skipped, not failed.
    if (QFile probe(locked + u"/deneme"_s); probe.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "no folder without write access here";
    const QString path = locked + u"/velvora-liste.xlsx"_s;
    // Just this name is looked for, since /proc has entries of its own that come and go. The check
    // beforehand makes sure that a file found afterwards would be from this export.
    ASSERT_TRUE(entries(locked).filter(u"velvora-liste"_s).isEmpty());
    QString error;
    EXPECT_FALSE(kv::ui::exportModelToXlsx(m.get(), {0, 1}, {}, path, nullptr, &error));
    EXPECT_TRUE(error.startsWith(u"Dosya yazılamadı: "_s + QDir::toNativeSeparators(path)))
        << error.toStdString();
    EXPECT_TRUE(entries(locked).filter(u"velvora-liste"_s).isEmpty());
}

} // namespace
