// Reading and writing layout files: the fixtures' traps (a stray Windows-1252 byte,
// CRLF, line breaks in attributes, the old PropData flavour, embedded pictures,
// objects outside bands), missing and damaged files, edits that survive saving, and
// the prepared report's own file and exports.

#include "ReportTestSupport.h"
#include "report/DelphiStream.h"
#include "report/LayoutXml.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QtEndian>

using namespace Qt::StringLiterals;
using kv::report::Engine;
using kv::report::Layout;
using kv::report::ObjectKind;
using namespace reporttest;

namespace {

// Looks through the pages in order, on each one the bands first and then the objects placed
// directly on the page, and returns the first exact, case-sensitive match or null. The pointer
// leads into the layout itself, so it is good only until that layout is reloaded or the list
// holding the object changes.
const kv::report::ReportObject *findObject(const Layout &l, const QString &name)
{
    for (const auto &p : l.pages) {
        for (const auto &b : p.bands)
            for (const auto &o : b.objects)
                if (o.name == name)
                    return &o;
        // Some layouts have no bands at all and put their objects straight on the page.
        for (const auto &o : p.objects)
            if (o.name == name)
                return &o;
    }
    return nullptr;
}

// Uses EXPECT because the fatal ASSERT macros work only in functions returning void. The file is
// closed when it goes out of scope on return, so a caller can read the complete content at once.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

TEST(ReportLayout, DecodesUtf8WithWindows1252Fallback)
{
    // Bytes that form no valid UTF-8 sequence are decoded one by one: the cut-off E2 82 becomes
    // "â" and "‚", while valid sequences around such bytes keep their meaning. The last row
    // declares windows-1254, so FD and FE must come out as the Turkish "ı" and "ş" and not as the
    // Windows-1252 letters "ý" and "þ".
    const struct
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"Padr\xc3\xa3o", u"Padrão"_s},                  // UTF-8
        {"Padr\xe3o", u"Padrão"_s},                      // one Windows-1252 byte among UTF-8
        {"\xc3\xa7 and \xe7", u"ç and ç"_s},             // both in one text
        {"\x80 \x93x\x94", u"€ “x”"_s},                  // the 0x80-0x9F range is not Latin-1
        {"\xc0\xaf", u"À¯"_s},                           // an overlong form is no UTF-8
        {"end\xe2\x82", u"endâ‚"_s},                     // a sequence cut off at the end
        {"\xef\xbb\xbfx", u"x"_s},                       // byte order mark
        {"\xf0\x9f\x98\x80", QString::fromUtf8("\xf0\x9f\x98\x80")},
        {"<?xml version=\"1.0\" encoding=\"windows-1254\"?>\xfd\xfe", u"<?xml version=\"1.0\" encoding=\"windows-1254\"?>ış"_s},
    };
    // The input is reported in hex, because some of these bytes could not be printed as text.
    for (const auto &c : cases)
        EXPECT_EQ(kv::report::decodeLayoutText(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

TEST(ReportLayout, StrayByteInRelDreDoesNotStopLoading)
{
    Engine engine;
    QString error;
    ASSERT_TRUE(engine.load(fr3Fixture(u"REL_DRE.fr3"_s), &error)) << error.toStdString();
    const Layout &l = engine.layout();
    EXPECT_EQ(l.properties.value(u"PrintOptions.Printer"_s), u"Padrão"_s);
    // The lookup returns null for an unknown name, so it is asserted before the next line
    // dereferences it.
    ASSERT_TRUE(findObject(l, u"Memo14"_s));
    EXPECT_EQ(findObject(l, u"Memo14"_s)->text, u"(-) COMISSÕES"_s);
    // The script has to keep its CRLF line breaks, and the page property checked below has to name
    // the procedure that the script declares.
    EXPECT_TRUE(l.script.contains(u"procedure Page1OnBeforePrint(Sender: TfrxComponent);\r\nbegin"_s));
    EXPECT_EQ(l.pages.at(0).properties.value(u"OnBeforePrint"_s), u"Page1OnBeforePrint"_s);
}

// One engine loads five fixtures in turn, and each load replaces the layout. References and
// pointers taken from one layout are used only up to the next load; a check added later belongs in
// the block of its own file.
TEST(ReportLayout, ReadsWhatTheFixturesHold)
{
    Engine engine;
    QString error;

    // Line breaks as character references stay line breaks; the file's own CRLF does not matter.
    ASSERT_TRUE(engine.load(fr3Fixture(u"05-DrukDoWplatomatu.fr3"_s), &error));
    const Layout &drukuj = engine.layout();
    ASSERT_EQ(drukuj.pages.size(), 1u);
    EXPECT_TRUE(drukuj.pages[0].bands.empty());
    EXPECT_EQ(drukuj.pages[0].objects.size(), 12u); // shapes and memos on the page itself
    // The line breaks written as character references have to arrive as CRLF pairs, not as spaces
    // or bare line feeds.
    EXPECT_EQ(findObject(drukuj, u"Memo2"_s)->text, u"Gmina Bytów\r\nul. 1 Maja 15\r\n77-100 Bytów\r\nNIP: 842-100-06-39"_s);
    EXPECT_FALSE(findObject(drukuj, u"Memo3"_s)->visible);
    // The negative sign is part of the value. In the Windows font convention it marks a character
    // height instead of a cell height.
    EXPECT_EQ(findObject(drukuj, u"Memo1"_s)->font.height, -27);
    // Compared exactly on purpose: the file holds the number in exponent form, and a reader that
    // stops at the "E" would give a value near -2.7.
    EXPECT_EQ(findObject(drukuj, u"Shape2"_s)->rect.top(), -2.685e-5);
    ASSERT_TRUE(drukuj.variable(u"username"_s));
    // A variable's value is an expression, so the quotes around the string literal belong to it
    // and must survive reading.
    EXPECT_EQ(drukuj.variable(u"username"_s)->value, u"'Nancy Davolio'"_s);

    ASSERT_TRUE(engine.load(fr3Fixture(u"relTeste.fr3"_s), &error));
    EXPECT_EQ(engine.layout().properties.value(u"PrintOptions.Printer"_s), u"Padrão"_s);
    EXPECT_EQ(findObject(engine.layout(), u"Memo4"_s)->align, kv::report::BandAlign::Width);
    EXPECT_EQ(findObject(engine.layout(), u"Memo4"_s)->stretchMode, kv::report::StretchMode::ActualHeight);
    // Properties without a field of their own in the model are still reachable by their name in
    // the file.
    EXPECT_EQ(findObject(engine.layout(), u"Memo4"_s)->property(u"Highlight.Condition"_s), u"<Line> mod 2 = 0"_s);

    ASSERT_TRUE(engine.load(fr3Fixture(u"02-CustomerSales-MasterDetail.fr3"_s), &error));
    const Layout &sales = engine.layout();
    const kv::report::Page &page = sales.pages.at(0);
    // The lookup is spelled in lower case here and in mixed case below: band names are matched
    // without regard to case, unlike the object names in findObject.
    ASSERT_TRUE(page.band(u"customerband"_s));
    EXPECT_EQ(page.band(u"CustomerBand"_s)->kind, kv::report::BandKind::MasterData);
    EXPECT_EQ(page.band(u"CustomerBand"_s)->childName, u"Child1"_s);
    EXPECT_TRUE(page.band(u"CustomerBand"_s)->startNewPage);
    EXPECT_EQ(page.band(u"CustomerBand"_s)->property(u"Filter"_s), u"<Customers.\"COUNTRY\"> = 'Canada'"_s);
    EXPECT_EQ(page.band(u"OrderDetilBand"_s)->kind, kv::report::BandKind::SubdetailData);
    EXPECT_EQ(findObject(sales, u"SysMemo1"_s)->kind, ObjectKind::SysMemo);
    EXPECT_EQ(findObject(sales, u"Memo3"_s)->displayFormat.formatStr, u"%2.2n"_s);
    const auto *frame = &findObject(sales, u"Memo18"_s)->frame;
    // A set of side bits: 11 is 1 + 2 + 8, so three of the four sides are drawn and the one with
    // value 4 is not.
    EXPECT_EQ(frame->sides, 11);
    EXPECT_EQ(frame->style, kv::report::LineStyle::Dot);
    // Single sides may differ from the frame's general style. Side 0 is solid although the frame
    // as a whole is dotted, and side 3 has a colour of its own.
    EXPECT_EQ(frame->lineStyle(0), kv::report::LineStyle::Solid);
    EXPECT_EQ(frame->lineColor(3), 4643583);
    // The comparison includes the order of the names, and each dataset has to appear once however
    // many bands or expressions refer to it.
    EXPECT_EQ(sales.dataSetNames(), (QStringList{u"Customers"_s, u"Orders"_s, u"OrderDetails"_s}));

    // The old flavour: datasets and rich text inside PropData.
    ASSERT_TRUE(engine.load(fr3Fixture(u"21.FR3"_s), &error));
    EXPECT_TRUE(engine.layout().oldFlavour);
    ASSERT_EQ(engine.layout().datasets.size(), 1u);
    // Two different names: the component's path in the application that made the file, and the
    // name used in the report's expressions. Data is bound under the second, as the rendering test
    // of this fixture does.
    EXPECT_EQ(engine.layout().datasets[0].dataSet, u"ReportData.CustomersDS"_s);
    EXPECT_EQ(engine.layout().datasets[0].dataSetName, u"Customers"_s);
    const auto *rich = findObject(engine.layout(), u"Rich1"_s);
    ASSERT_TRUE(rich);
    EXPECT_EQ(rich->kind, ObjectKind::Rich);
    // Checking the start, the end and a placeholder in between shows that the stream was cut out
    // at the right length, trailing line break included, and that loading leaves the placeholder
    // for prepare to fill.
    EXPECT_TRUE(rich->rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rich->rtf.endsWith("}\r\n"));
    EXPECT_TRUE(rich->rtf.contains("Dear [Customers.\"Contact\"]!"));

    // An embedded picture: a PNG behind its graphic class name.
    ASSERT_TRUE(engine.load(fr3Fixture(u"rptCliente.fr3"_s), &error));
    const auto *picture = findObject(engine.layout(), u"Picture1"_s);
    ASSERT_TRUE(picture);
    // Starting with the PNG signature means that the class name in front has been removed.
    // Decoding the bytes and checking the size below shows that the rest is complete.
    EXPECT_TRUE(picture->picture.startsWith("\x89PNG"));
    const QImage img = QImage::fromData(picture->picture);
    EXPECT_EQ(img.size(), QSize(635, 382));
    EXPECT_EQ(picture->align, kv::report::BandAlign::Bottom);
}

// A path with no file behind it counts as a new, empty report and not as an error, in contrast to
// a file that exists but is empty, which the next test expects to be refused.
TEST(ReportLayout, MissingFileGivesAnEmptyLayout)
{
    QTemporaryDir dir;
    Engine engine;
    QString error;
    // A real layout is loaded first, so the checks below can tell a cleared engine from one that
    // was empty all along.
    ASSERT_TRUE(engine.load(fr3Fixture(u"relTeste.fr3"_s), &error));
    ASSERT_FALSE(engine.fileName().isEmpty());
    // Filled with old text to show that a successful load clears the message instead of leaving
    // the last one standing.
    error = u"önceki"_s;
    EXPECT_TRUE(engine.load(dir.filePath(u"yok.fr3"_s), &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(engine.layout().isEmpty());
    EXPECT_TRUE(engine.fileName().isEmpty());
    // Preparing an empty layout still returns a report, one with no pages, so the result can be
    // used without a null check.
    EXPECT_EQ(engine.prepare()->pageCount(), 0);
}

TEST(ReportLayout, DamagedFilesAreRefusedWithTheirName)
{
    QTemporaryDir dir;
    // Cut off in the middle, wrongly nested, another document type, empty, binary, and two root
    // elements. The binary row gives its length explicitly because it starts with a zero byte,
    // where a plain C string would end.
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"yarim.fr3", "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"P\">"},
        {"bozuk.fr3", "<TfrxReport><TfrxReportPage></TfrxReport>"},
        {"baska.fr3", "<?xml version=\"1.0\"?><html><body/></html>"},
        {"bos.fr3", ""},
        {"ikili.fr3", QByteArray("\x00\x01\x02TPF0\x0bTfrxReport", 18)},
        {"iki-kok.fr3", "<TfrxReport/><TfrxReport/>"},
    };
    for (const auto &c : cases) {
        Engine engine;
        QString error;
        // A good layout comes first in each round, so a refused load is also shown to drop the
        // former layout and file name instead of keeping them beside an error.
        ASSERT_TRUE(engine.load(fr3Fixture(u"relTeste.fr3"_s), &error));
        const QString path = writeFile(dir, QString::fromUtf8(c.name), c.data);
        EXPECT_FALSE(engine.load(path, &error)) << c.name;
        EXPECT_TRUE(error.startsWith(u"'%1' rapor şablonu okunamadı: "_s.arg(QString::fromUtf8(c.name))))
            << error.toStdString();
        // The fixed part of the message is 28 characters longer than the file name. Exceeding the
        // name by more than 30 therefore needs at least three characters of reason after the
        // colon.
        EXPECT_GT(error.size(), QString::fromUtf8(c.name).size() + 30) << "a reason follows: " << error.toStdString();
        EXPECT_TRUE(engine.layout().isEmpty()) << c.name;
        EXPECT_TRUE(engine.fileName().isEmpty()) << c.name;
        EXPECT_EQ(engine.prepare()->pageCount(), 0);
    }
}

TEST(ReportLayout, EditsAndUnknownPartsSurviveSaving)
{
    QTemporaryDir dir;
    Engine engine;
    QString error;
    // Mixes parts the model understands with parts it only has to carry along: the IndexTag
    // attribute, the Formats items and the dialog page. The numbers use a decimal comma, and the
    // text holds a line break and escaped markup.
    QByteArray xml = layoutXml(
        u"<TfrxMasterData Name=\"MD\" Top=\"10\" Height=\"30\" DataSetName=\"S\" KeepTogether=\"True\">"
        "<TfrxMemoView Name=\"A\" Left=\"1,5\" Top=\"2\" Width=\"100\" Height=\"18\" IndexTag=\"7\" Text=\"a&#13;&#10;b &lt;c&gt; &amp; &#34;d&#34;\">"
        "<Formats><item/><item Kind=\"fkText\"/></Formats></TfrxMemoView>"
        "<TfrxBarCodeView Name=\"Barkod\" Left=\"0\" Top=\"0\" Width=\"80\" Height=\"20\" BarType=\"bcCodeEAN13\" Expression=\"&#60;S.&#34;KOD&#34;&#62;\"/>"
        "<TfrxChartView Name=\"Grafik\" Left=\"100\" Top=\"0\" Width=\"80\" Height=\"20\"/>"
        "</TfrxMasterData><TfrxDialogPage Name=\"Dlg\" Width=\"300\"/>"_s);
    loadXml(engine, dir, xml);
    // A reference into the band's object list. The picture added further down goes into the page's
    // own list, so it does not move the objects referred to here.
    auto &memoA = engine.layout().pages[0].bands[0].objects[0];
    EXPECT_EQ(memoA.text, u"a\r\nb <c> & \"d\""_s);
    // The tab has to be written as a character reference, because an XML reader turns a raw tab
    // inside an attribute into a space.
    memoA.text += u"\té"_s;
    memoA.font.style = kv::report::Font::Bold | kv::report::Font::Italic;
    // Moves the memo without changing its width. The new value is expected in the file as 12,25,
    // with the decimal comma the format uses.
    memoA.rect.moveLeft(12.25);
    auto &barcode = engine.layout().pages[0].bands[0].objects[1];
    EXPECT_EQ(barcode.kind, ObjectKind::Barcode);
    // A picture set in memory is stored in the file's own picture form.
    kv::report::ReportObject picture;
    // Built without a stored blob, so saving has to create one from the plain picture bytes.
    picture.kind = ObjectKind::Picture;
    picture.name = u"Logo"_s;
    picture.rect = QRectF(0, 0, 40, 30);
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
    }
    picture.picture = png;
    engine.layout().pages[0].objects.push_back(picture);

    const QString saved = dir.filePath(u"kayit.fr3"_s);
    ASSERT_TRUE(engine.save(saved, &error)) << error.toStdString();
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    // Equal in meaning, not byte for byte, to what was read: the quotes came in as numeric
    // references and go out as named ones, while the accented letter is written directly in UTF-8.
    EXPECT_TRUE(written.contains("Text=\"a&#13;&#10;b &lt;c&gt; &amp; &quot;d&quot;&#9;\xc3\xa9\""));
    EXPECT_TRUE(written.contains("IndexTag=\"7\""));
    EXPECT_TRUE(written.contains("Left=\"12,25\""));
    EXPECT_TRUE(written.contains("<item Kind=\"fkText\"/>"));
    EXPECT_TRUE(written.contains("<TfrxDialogPage Name=\"Dlg\" Width=\"300\"/>"));
    EXPECT_TRUE(written.contains("KeepTogether=\"True\""));

    Engine reloaded;
    ASSERT_TRUE(reloaded.load(saved, &error)) << error.toStdString();
    const auto *a = findObject(reloaded.layout(), u"A"_s);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, u"a\r\nb <c> & \"d\"\té"_s);
    EXPECT_EQ(a->font.style, kv::report::Font::Bold | kv::report::Font::Italic);
    EXPECT_EQ(a->rect.left(), 12.25);
    const auto *b = findObject(reloaded.layout(), u"Barkod"_s);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->className, u"TfrxBarCodeView"_s);
    EXPECT_EQ(b->property(u"Expression"_s), u"<S.\"KOD\">"_s);
    const auto *logo = findObject(reloaded.layout(), u"Logo"_s);
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->picture, png);
    // The blob read back is unpacked once more by hand, to show that the saved form is the wrapped
    // one the format expects and not the bare PNG.
    EXPECT_EQ(kv::report::delphi::pictureFromPropData(logo->pictureBlob), png);

    // What cannot be printed is said once, not hidden.
    QStringList notes;
    // Two rows print the band, and with it the unsupported chart, twice. The single note expected
    // below proves that the message is not repeated for each row.
    reloaded.bind(u"S"_s, table({u"KOD"_s}, {{u"1"_s}, {u"2"_s}}));
    reloaded.prepare(&notes);
    EXPECT_EQ(notes.filter(u"TfrxChartView"_s).size(), 1) << notes.join(u" | "_s).toStdString();
}

// Checks the binary property streams without a layout around them: first that writing and reading
// are inverse, then that malformed input ends in an empty result.
TEST(ReportLayout, PropDataStreamsReadSafely)
{
    using namespace kv::report::delphi;
    const QByteArray rtf = "{\\rtf1 merhaba}";
    EXPECT_EQ(richTextFromPropData(richTextToPropData(rtf)), rtf);
    // Only the signature is real and the rest is filler, so the round trip has to work on the
    // bytes without decoding an image.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(20, 'j');
    EXPECT_EQ(pictureFromPropData(pictureToPropData(jpeg)), jpeg);
    // Cut short, lying about lengths, or nested without end: nothing comes out, nothing breaks.
    const QByteArray good = richTextToPropData(rtf);
    // Tries each proper prefix, from nothing to one byte short. A missing final byte must already
    // be noticed, not only a broken header.
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_TRUE(richTextFromPropData(good.left(n)).isEmpty()) << n;
    // The property claims 0x7FFFFFFF bytes of data and supplies none, so the length has to be
    // checked against what remains before it is used. The literal is split after the first byte
    // because the "Da" of "Data" would otherwise be read as further hex digits.
    EXPECT_FALSE(readProperties(QByteArray("\x04" "Data\x0a\xff\xff\xff\x7f", 10)));
    EXPECT_FALSE(readProperties(QByteArray(4, '\x01').prepend("\x01X")));
    // The same nesting as above, 100000 levels deep. A reader that calls itself for each level
    // without a limit could run out of stack here.
    EXPECT_FALSE(readProperties(QByteArray("\x01X") + QByteArray(100000, '\x01')));
}

// The format's cross-platform edition: ARGB colours, the picture as a PNG bitmap
// under "PNG"; the same memo in the usual flavour for comparison.
QByteArray flavourLayout(bool crossPlatform, const QByteArray &pictureData)
{
    // The same navy, yellow and red in two notations. Cross-platform values are signed 32-bit
    // ARGB: -16777088 is 0xFF000080. The usual ones keep blue in the high byte and have no alpha:
    // navy is 8388608, or 0x800000.
    const QString colours = crossPlatform
                                ? u"Font.Color=\"-16777088\" Fill.BackColor=\"-256\" Frame.Color=\"-65536\""_s
                                : u"Font.Color=\"8388608\" Fill.BackColor=\"65535\" Frame.Color=\"255\""_s;
    // A page of 100 x 60 mm without margins, so the objects' coordinates count from the corner of
    // the paper. The values are filled in by a single arg call, which replaces the markers
    // together, so a percent sign within a value could not be taken for another marker. The second
    // memo gets each flavour's notation for "no fill": 16777215 has zero alpha, and 536870911 is
    // the special value of the usual flavour.
    return (u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"2023.1\"%1>\n"
            "<TfrxReportPage Name=\"P\" PaperWidth=\"100\" PaperHeight=\"60\" LeftMargin=\"0\" "
            "RightMargin=\"0\" "
            "TopMargin=\"0\" BottomMargin=\"0\">\n"
            "<TfrxReportTitle Name=\"T\" Left=\"0\" Top=\"0\" Width=\"378\" Height=\"200\">\n"
            "<TfrxMemoView Name=\"Baslik\" Left=\"10\" Top=\"10\" Width=\"200\" Height=\"50\" "
            "Font.Height=\"-40\" "
            "Font.Name=\"Arial\" Font.Style=\"1\" Frame.Typ=\"15\" Frame.Width=\"3\" %2 Text=\"MMMM\"/>\n"
            "<TfrxMemoView Name=\"Seffaf\" Left=\"10\" Top=\"80\" Width=\"100\" Height=\"20\" "
            "Fill.BackColor=\"%3\" "
            "Highlight.Font.Color=\"%4\" Text=\"\"/>\n"
            "<TfrxPictureView Name=\"Logo\" Left=\"250\" Top=\"10\" Width=\"120\" Height=\"80\" "
            "Picture.PropData=\"%5\"/>\n"
            "</TfrxReportTitle>\n</TfrxReportPage>\n</TfrxReport>\n"_s)
        .arg(crossPlatform ? u" ReportOptions.IsFMXReport=\"True\""_s : QString(), colours,
             crossPlatform ? u"16777215"_s : u"536870911"_s, crossPlatform ? u"-16776961"_s : u"16711680"_s,
             QString::fromLatin1(pictureData.toHex().toUpper()))
        .toUtf8();
}

// Runs the same checks on both flavours, so that whichever notation a file uses, the colours, the
// picture and the printed page come out alike.
TEST(ReportLayout, CrossPlatformColoursAndPicturesReadAndPrint)
{
    using kv::report::toRgba;
    const QByteArray png = imageBytes(QColor(0, 160, 0), {12, 8}, "PNG");
    for (const bool crossPlatform : {true, false}) {
        SCOPED_TRACE(crossPlatform ? "cross-platform" : "usual");
        // The two wrappings differ but hold the same PNG bytes, which is why the picture can be
        // compared with the bare PNG in both rounds.
        const QByteArray pictureData = crossPlatform ? kv::report::delphi::writeBinaryProperty(u"PNG"_s, png)
                                                     : kv::report::delphi::pictureToPropData(png);
        QTemporaryDir dir;
        Engine engine;
        loadXml(engine, dir, flavourLayout(crossPlatform, pictureData));
        const auto *title = findObject(engine.layout(), u"Baslik"_s);
        const auto *clear = findObject(engine.layout(), u"Seffaf"_s);
        const auto *logo = findObject(engine.layout(), u"Logo"_s);
        ASSERT_TRUE(title && clear && logo);
        EXPECT_EQ(engine.layout().isCrossPlatform(), crossPlatform);
        EXPECT_EQ(toRgba(title->font.color), 0xFF000080u);  // navy
        EXPECT_EQ(toRgba(title->fillColor), 0xFFFFFF00u);   // yellow
        EXPECT_EQ(toRgba(title->frame.color), 0xFFFF0000u); // red
        EXPECT_EQ(toRgba(clear->fillColor), 0u);            // none
        // This colour is read as property text and converted here. The conversion is told nothing
        // about the flavour, yet has to give opaque blue for both.
        EXPECT_EQ(toRgba(kv::report::parseInt(clear->property(u"Highlight.Font.Color"_s))), 0xFF0000FFu);
        EXPECT_EQ(logo->picture, png);

        // Printed: navy letters on yellow, the green logo.
        const QImage page = engine.prepare()->renderPage(0, 96);
        // Counts pixels inside the frame instead of testing single ones, because the exact letter
        // shapes depend on the installed font. The limits leave room for smoothed edges, and a
        // lost font colour would show up as black.
        int navy = 0, black = 0;
        for (int y = 15; y < 55; ++y)
            for (int x = 15; x < 205; ++x) {
                const QColor c = page.pixelColor(x, y);
                navy += c.blue() > 90 && c.red() < 60 && c.green() < 60;
                black += c.blue() < 40 && c.red() < 40 && c.green() < 40;
            }
        EXPECT_GT(navy, 200);
        EXPECT_EQ(black, 0);
        // Three spots: the fill in the lower left corner, clear of the letters, the left frame
        // line, and the middle of the logo at 250 + 60 across and 10 + 40 down.
        EXPECT_EQ(page.pixelColor(14, 56).name(), u"#ffff00"_s);
        EXPECT_EQ(page.pixelColor(10, 35).name(), u"#ff0000"_s);
        EXPECT_EQ(page.pixelColor(310, 50).name(), u"#00a000"_s);
    }
}

// A picture's PropData as a component library writes it: its graphic class's name,
// then whatever that class puts before the picture, then the picture.
QByteArray graphicPropData(const QByteArray &className, const QByteArray &prefix, const QByteArray &picture)
{
    // The class name is preceded by a single byte with its length, as in a Pascal short string, so
    // names passed here have to stay short.
    return kv::report::delphi::writeBinaryProperty(u"Data"_s,
                                                   char(className.size()) + className + prefix + picture);
}

// Fixes the byte order explicitly, so the test data is the same on a big-endian machine.
QByteArray littleEndian32(quint32 v)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(v, out.data());
    return out;
}

// Pictures are recognised by their own signature, whatever class name or extra header stands
// before them. Where that fails, the report still prints, says so once, and keeps the stored bytes
// for the next save.
TEST(ReportLayout, PicturesAreReadByTheirContentWhateverTheClass)
{
    const QColor green(0, 160, 0);
    // Qt writes no GIF: one green pixel, by hand.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\xA0\x00\xFF\xFF\xFF"
                         "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                         35);
    // An enhanced metafile's header record: Qt has no reader for it.
    QByteArray emf = littleEndian32(1) + littleEndian32(88) + QByteArray(32, '\0') + " EMF" + QByteArray(44, '\0');
    // The binary samples are built with explicit lengths because they contain zero bytes. The
    // metafile sample adds up to the size it declares: 4 + 4 + 32 + 4 + 44 = 88 bytes.
    const struct
    {
        const char *name;
        QByteArray className;
        // What the class writes between its name and the picture: a size, flags, a version word,
        // or nothing. The reader has to skip it without knowing the class.
        QByteArray prefix;
        QByteArray picture;
        // Whether the picture can be drawn. The metafile has a recognisable header but counts as
        // unreadable, as there is no reader for it.
        bool readable;
    } cases[] = {
        {"PNG under another library's class", "TdxPNGImage", {}, imageBytes(green, {12, 8}, "PNG"), true},
        {"JPEG after a size and flags", "TdxSmartImage", littleEndian32(7) + QByteArray("\x02\x00\x01", 3),
         imageBytes(green, {12, 8}, "JPEG"), true},
        {"BMP after its size", "TJvBitmapImage", littleEndian32(500), imageBytes(green, {12, 8}, "BMP"), true},
        {"GIF after a version word", "TGIFGraphic", QByteArray("\x03\x00", 2), gif, true},
        {"metafile", "TMetafile", littleEndian32(quint32(emf.size())), emf, false},
        {"no picture at all", "TAcmeVectorImage", {}, QByteArray("vector shapes, not a picture"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Engine engine;
        loadXml(engine, dir, flavourLayout(false, graphicPropData(c.className, c.prefix, c.picture)));
        const auto *logo = findObject(engine.layout(), u"Logo"_s);
        ASSERT_TRUE(logo);
        QStringList notes;
        const QImage page = engine.prepare(&notes)->renderPage(0, 96);
        // The centre of the logo's box. It shows the green of the picture if it was drawn and the
        // white of the paper if not.
        const QColor middle = page.pixelColor(310, 50);
        const QStringList said = notes.filter(u"'Logo' resmi okunamadı"_s);
        if (c.readable) {
            // Exact equality shows that neither the class's prefix nor a part of the picture's own
            // header ended up on the wrong side of the cut.
            EXPECT_EQ(logo->picture, c.picture);
            EXPECT_TRUE(said.isEmpty()) << notes.join(u" | "_s).toStdString();
            // The tolerance is for the JPEG row, whose lossy compression may shift the colour
            // slightly.
            EXPECT_NEAR(middle.red(), 0, 12);
            EXPECT_NEAR(middle.green(), 160, 12);
            EXPECT_NEAR(middle.blue(), 0, 12);
        } else {
            ASSERT_EQ(said.size(), 1) << notes.join(u" | "_s).toStdString();
            // The note names the graphic class, which tells the user what kind of picture the file
            // holds.
            EXPECT_TRUE(said.first().contains(QString::fromLatin1(c.className))) << said.first().toStdString();
            EXPECT_EQ(middle, QColor(Qt::white));
        }
        // Kept through saving as it came, read or not.
        const QString saved = dir.filePath(u"kayit.fr3"_s);
        QString error;
        ASSERT_TRUE(engine.save(saved, &error)) << error.toStdString();
        Engine again;
        ASSERT_TRUE(again.load(saved, &error)) << error.toStdString();
        const auto *kept = findObject(again.layout(), u"Logo"_s);
        ASSERT_TRUE(kept);
        // The stored form is compared, not the decoded picture, because the unreadable rows have
        // no usable picture to compare.
        EXPECT_EQ(kept->pictureBlob, logo->pictureBlob);
    }
}

// A page with a background picture (red) and margins of 10 mm, and a blue memo on its title band.
QByteArray backPictureLayout(const QByteArray &propData)
{
    // The 80 mm between the side margins are 302 units, the width of the band. The memo's fill
    // 16711680 is 0xFF0000 with blue in the high byte, so it prints blue and stands out against
    // the red picture.
    return (u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.4.1\">\n"
            "<TfrxReportPage Name=\"Antet\" PaperWidth=\"100\" PaperHeight=\"60\" LeftMargin=\"10\" "
            "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\" BackPicture.PropData=\"%1\">\n"
            "<TfrxReportTitle Name=\"T\" Left=\"0\" Top=\"0\" Width=\"302\" Height=\"80\">\n"
            "<TfrxMemoView Name=\"M\" Left=\"20\" Top=\"20\" Width=\"100\" Height=\"40\" "
            "Fill.BackColor=\"16711680\" Text=\"\"/>\n"
            "</TfrxReportTitle>\n</TfrxReportPage>\n</TfrxReport>\n"_s)
        .arg(QString::fromLatin1(propData.toHex().toUpper()))
        .toUtf8();
}

TEST(ReportLayout, PageBackPictureIsDrawnBehindTheBandsAndKept)
{
    const QByteArray png = imageBytes(QColor(255, 0, 0), {20, 10}, "PNG");
    QTemporaryDir dir;
    Engine engine;
    loadXml(engine, dir, backPictureLayout(kv::report::delphi::pictureToPropData(png)));
    ASSERT_EQ(engine.layout().pages.size(), 1u);
    EXPECT_EQ(engine.layout().pages[0].backPicture, png);

    // Shared by the preview image and the rasterised PDF. Both have to be rendered at 96 dpi, or
    // the coordinates would point elsewhere.
    const auto points = [](const QImage &page) {
        // 10 mm is 37.8 units: the picture fills 38..340 across, 38..189 down.
        const struct
        {
            QPoint at;
            QColor colour;
        } points[] = {
            {{98, 78}, QColor(0, 0, 255)},    // the memo, in front of the picture
            {{300, 170}, QColor(255, 0, 0)},  // the picture beside the band
            {{41, 41}, QColor(255, 0, 0)},    // just within the margins
            {{34, 100}, QColor(Qt::white)},   // the left margin
            {{344, 100}, QColor(Qt::white)},  // the right margin
            {{200, 34}, QColor(Qt::white)},   // the top margin
            {{200, 193}, QColor(Qt::white)},  // the bottom margin
        };
        // The points beside each margin lie only a few pixels from the picture's edge, so a
        // picture stretched over the whole sheet or shifted by a millimetre or so is noticed.
        for (const auto &p : points) {
            // Within a few steps: the PDF's colour management may move a channel a little.
            const QColor c = page.pixelColor(p.at);
            EXPECT_TRUE(qAbs(c.red() - p.colour.red()) <= 4 && qAbs(c.green() - p.colour.green()) <= 4 &&
                        qAbs(c.blue() - p.colour.blue()) <= 4)
                << p.at.x() << "," << p.at.y() << ": " << c.name().toStdString();
        }
    };
    // Prepares the engine's report anew on each call, so it can be repeated after a reload or an
    // edit. It also requires that the readable picture leaves no note behind.
    const auto check = [&](Engine &e) {
        QStringList notes;
        points(e.prepare(&notes)->renderPage(0, 96));
        EXPECT_TRUE(notes.isEmpty()) << notes.join(u" | "_s).toStdString();
    };
    check(engine);

    // The PDF shows it as the preview does.
    const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
    // A missing tool fails the test instead of skipping it, so the PDF half cannot silently go
    // unchecked.
    ASSERT_FALSE(pdftoppm.isEmpty()) << "pdftoppm (poppler-utils) is not installed";
    QString error;
    const QString pdf = dir.filePath(u"antet.pdf"_s);
    ASSERT_TRUE(engine.prepare()->exportPdf(pdf, &error)) << error.toStdString();
    QProcess p;
    // The resolution matches the preview's, so the same points apply. With -singlefile the tool
    // adds no page number, and the output is named exactly antet.png.
    p.start(pdftoppm, {u"-r"_s, u"96"_s, u"-png"_s, u"-singlefile"_s, pdf, dir.filePath(u"antet"_s)});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QImage fromPdf(dir.filePath(u"antet.png"_s));
    // Also catches a failed conversion, since the exit code is not looked at: without an output
    // file the image is null.
    ASSERT_FALSE(fromPdf.isNull());
    points(fromPdf);

    // Saved and read again.
    const QString saved = dir.filePath(u"antet.fr3"_s);
    ASSERT_TRUE(engine.save(saved, &error)) << error.toStdString();
    Engine again;
    ASSERT_TRUE(again.load(saved, &error)) << error.toStdString();
    EXPECT_EQ(again.layout().pages[0].backPicture, png);
    check(again);
    // A picture changed in the layout is written anew.
    const QByteArray bmp = imageBytes(QColor(255, 0, 0), {20, 10}, "BMP");
    // The page was loaded with a stored form of the PNG. Saving has to notice that the picture no
    // longer matches it and write the BMP, or the third engine would get the old picture back.
    again.layout().pages[0].backPicture = bmp;
    ASSERT_TRUE(again.save(saved, &error)) << error.toStdString();
    Engine third;
    ASSERT_TRUE(third.load(saved, &error)) << error.toStdString();
    EXPECT_EQ(third.layout().pages[0].backPicture, bmp);
    check(third);

    // One that cannot be read is said once, and the page prints without it.
    Engine unreadable;
    loadXml(unreadable, dir, backPictureLayout(graphicPropData("TAcmeImage", {}, "no picture here")));
    QStringList notes;
    const QImage page = unreadable.prepare(&notes)->renderPage(0, 96);
    // The message names the page and the graphic class, and is given once. The spot that was red
    // in the checks above has to stay white.
    EXPECT_EQ(notes.filter(u"'Antet' sayfasının arka plan resmi okunamadı (TAcmeImage biçimi)"_s).size(), 1)
        << notes.join(u" | "_s).toStdString();
    EXPECT_EQ(page.pixelColor(300, 170), QColor(Qt::white));
}

// Covers both halves of saving: an untouched file keeps its values as they were, and edited values
// are converted to the notation of the file's own flavour.
TEST(ReportLayout, CrossPlatformFilesAreSavedInTheirOwnForm)
{
    const QByteArray pictureData =
        kv::report::delphi::writeBinaryProperty(u"PNG"_s, imageBytes(QColor(0, 160, 0), {12, 8}, "PNG"));
    const QByteArray original = flavourLayout(true, pictureData);
    QTemporaryDir dir;
    Engine engine;
    loadXml(engine, dir, original);
    QString error;
    // Saves to the same path each time and returns the raw bytes, so a later load of that path
    // sees the latest state.
    const auto saved = [&] {
        const QString path = dir.filePath(u"kayit.fr3"_s);
        EXPECT_TRUE(engine.save(path, &error)) << error.toStdString();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    // Unchanged, it keeps what the file had: the flag, ARGB values, the picture's bytes.
    QByteArray written = saved();
    for (const char *kept :
         {"ReportOptions.IsFMXReport=\"True\"", "Font.Color=\"-16777088\"", "Fill.BackColor=\"-256\"",
          "Frame.Color=\"-65536\"", "Highlight.Font.Color=\"-16776961\""})
        EXPECT_TRUE(written.contains(kept)) << kept;
    // The hex is compared in full and in upper case, so a picture that was merely encoded again
    // would fail.
    EXPECT_TRUE(written.contains(QByteArray("Picture.PropData=\"" + pictureData.toHex().toUpper() + '"')));
    EXPECT_FALSE(written.contains("8388608")) << "navy in the other flavour's form";
    Engine reloaded;
    ASSERT_TRUE(reloaded.load(dir.filePath(u"kayit.fr3"_s), &error)) << error.toStdString();
    // The saved file is also loaded again, since matching attributes alone would not prove that
    // the whole layout is unchanged.
    EXPECT_TRUE(reloaded.layout() == engine.layout());

    // Edited: new colours and a new picture (a bitmap) go out in the same form, the
    // picture as PNG.
    auto &title = engine.layout().pages[0].bands[0].objects[0];
    // Opaque green is 0xFF008000, which as a signed 32-bit number is the -16744448 expected below.
    // The frame colour is left alone and has to keep its old text.
    title.font.color = kv::report::fromRgb(0x008000);
    title.fillColor = kv::report::ColorNone;
    // Index 2 is the logo. The new picture is a BMP on purpose: this flavour stores its pictures
    // as PNG, so saving has to convert it and not just wrap the bytes.
    engine.layout().pages[0].bands[0].objects[2].picture = imageBytes(QColor(0, 0, 200), {6, 4}, "BMP");
    written = saved();
    EXPECT_TRUE(written.contains("Font.Color=\"-16744448\"")) << written.toStdString();
    EXPECT_TRUE(written.contains("Frame.Color=\"-65536\""));
    // Only the disappearance of the old yellow is required; how "no fill" is written stays open.
    EXPECT_FALSE(written.contains("Fill.BackColor=\"-256\""));
    ASSERT_TRUE(reloaded.load(dir.filePath(u"kayit.fr3"_s), &error)) << error.toStdString();
    const auto *logo = findObject(reloaded.layout(), u"Logo"_s);
    ASSERT_TRUE(logo);
    const auto props = kv::report::delphi::readProperties(logo->pictureBlob);
    // There must be exactly one property. A leftover of the former picture beside the new one
    // would leave open which of them a reader should take.
    ASSERT_TRUE(props && props->size() == 1);
    EXPECT_EQ(props->front().first, u"PNG"_s);
    EXPECT_TRUE(logo->picture.startsWith("\x89PNG"));
    const QImage blue = QImage::fromData(logo->picture);
    EXPECT_EQ(blue.size(), QSize(6, 4));
    // The last pixel in both directions, so the picture was converted to its far corner; 200 in
    // blue is the c8 of the colour name.
    EXPECT_EQ(blue.pixelColor(5, 3).name(), u"#0000c8"_s);
    EXPECT_EQ(kv::report::toRgba(findObject(reloaded.layout(), u"Baslik"_s)->font.color), 0xFF008000u);
}

// Follows a prepared report through its own file format and the exports to images and PDF. The
// file holds finished pages, so loading it needs neither the layout nor the data.
TEST(ReportPrepared, SavesLoadsAndExports)
{
    Engine engine;
    QString error;
    ASSERT_TRUE(engine.load(fr3Fixture(u"02-CustomerSales-MasterDetail.fr3"_s), &error));
    // Only the master dataset is bound. Both customers are in Canada and pass the band's filter,
    // and each starts a new page, which gives the two pages expected.
    engine.bind(u"Customers"_s, table({u"CUSTOMERID"_s, u"COMPANYNAME"_s, u"CITY"_s, u"COUNTRY"_s},
                                      {{u"A"_s, u"Anka"_s, u"Ankara"_s, u"Canada"_s},
                                       {u"B"_s, u"Bursa Ltd"_s, u"Bursa"_s, u"Canada"_s}}));
    auto report = engine.prepare();
    ASSERT_EQ(report->pageCount(), 2);

    QTemporaryDir dir;
    const QString file = dir.filePath(u"hazir.kvr"_s);
    ASSERT_TRUE(report->save(file, &error)) << error.toStdString();
    auto loaded = kv::report::PreparedReport::load(file, &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    ASSERT_EQ(loaded->pageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(loaded->pageText(i), report->pageText(i));
        EXPECT_EQ(loaded->pageSizeMm(i), report->pageSizeMm(i));
        // Compares whole images, so lines, fills and positions have to survive as well as the
        // texts. The low resolution keeps this quick.
        EXPECT_EQ(loaded->renderPage(i, 40), report->renderPage(i, 40)) << "page " << i;
    }

    const QString garbage = writeFile(dir, u"cop.kvr"_s, "not a prepared report at all");
    EXPECT_FALSE(kv::report::PreparedReport::load(garbage, &error));
    EXPECT_TRUE(error.startsWith(u"'cop.kvr' hazır rapor dosyası okunamadı"_s)) << error.toStdString();
    QByteArray truncated;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Half of a valid file begins correctly, so the reader has to notice the missing rest; the
        // garbage above can be refused at its very start.
        truncated = f.readAll();
    }
    EXPECT_FALSE(kv::report::PreparedReport::load(writeFile(dir, u"yarim.kvr"_s, truncated.left(truncated.size() / 2)), &error));

    // Images: one per page, at the resolution asked.
    ASSERT_TRUE(report->exportImages(dir.filePath(u"sayfa-%1.png"_s), "PNG", 50, &error)) << error.toStdString();
    const QImage first(dir.filePath(u"sayfa-1.png"_s));
    // 210 mm / 25.4 * 50 = 413.4 and 297 mm / 25.4 * 50 = 584.6, rounded to whole pixels.
    EXPECT_EQ(first.size(), QSize(413, 585)); // A4 at 50 dpi
    EXPECT_FALSE(QImage(dir.filePath(u"sayfa-2.png"_s)).isNull());
    // Row 38 at 50 dpi lies about 19 mm below the top edge, inside the customer box.
    EXPECT_NE(first.pixel(first.width() / 2, 38), qRgb(255, 255, 255)) << "the customer box is filled";
    // Without a marker the first page gets the name as given and later ones a number before the
    // extension, so the pages do not overwrite each other.
    ASSERT_TRUE(report->exportImages(dir.filePath(u"tek.jpg"_s), "JPG", 30, &error));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"tek.jpg"_s)));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"tek-2.jpg"_s)));

    // The export does not create missing folders. It reports failure, and the message carries the
    // file name without its path.
    EXPECT_FALSE(report->exportPdf(dir.filePath(u"yok/klasor/x.pdf"_s), &error));
    EXPECT_TRUE(error.startsWith(u"'x.pdf' PDF dosyası yazılamadı"_s)) << error.toStdString();
    const QString pdf = dir.filePath(u"r.pdf"_s);
    ASSERT_TRUE(report->exportPdf(pdf, &error));
    // Exporting after the failed attempt shows that the failure left the report usable. The text
    // has to contain both customers, one from each page.
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"Anka (A), Location: Ankara / Canada"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Bursa Ltd (B)"_s));
}

} // namespace
