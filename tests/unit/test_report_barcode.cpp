// Barcode objects on small layouts of our own: what is drawn is read back from the
// rendered page (module by module, against zint's own encoding of the same value, and
// EAN-13 decoded on its own), in the preview's painting and in the PDF; values a
// symbology cannot encode leave the frame and a note, and the page goes on.

#include "ReportTestSupport.h"
#include "report/PreparedPage.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <memory>
#include <vector>
#include <zint.h>

using namespace Qt::StringLiterals;
using kv::report::Engine;
using namespace reporttest;

namespace {

constexpr int Dpi = 288; // three pixels per layout unit
// A layout unit is 1/96 inch, so the factor is 288 / 96 = 3: a rectangle 240 units wide covers 720
// pixels. Dividing by a double keeps the factor exact if Dpi is changed to something that is no
// multiple of 96.
constexpr double PxPerUnit = Dpi / 96.0;

// One band on a small page without margins: layout units are page units. The title
// band prints once; with a height of 280 or more, the master band prints one row a page.
QByteArray pageWith(const QString &objects, const QString &band = u"TfrxReportTitle"_s, int height = 330)
{
    // The paper size is in millimetres, about 453 by 340 units, so two bands of 280 cannot share a
    // page. Both places of %1 are filled by one arg() call. The objects go in last, so a percent
    // sign with a digit in them is not taken for a placeholder.
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.4.1\">\n"
           "<TfrxReportPage Name=\"P\" PaperWidth=\"120\" PaperHeight=\"90\" LeftMargin=\"0\" "
           "RightMargin=\"0\" "
           "TopMargin=\"0\" BottomMargin=\"0\">\n<%1 Name=\"T\" DataSetName=\"S\" Left=\"0\" Top=\"0\" "
           "Width=\"453\" "
           "Height=\"%2\">\n%3\n</%1>\n</TfrxReportPage>\n</TfrxReport>\n"_s.arg(band)
               .arg(height)
               .arg(objects)
               .toUtf8();
}

// The object is always named B, which shows up in the notes the tests compare; a second barcode on
// the same page needs its own XML. The attributes are inserted as they stand, so callers escape
// quotes and angle brackets themselves.
QString barcodeXml(const QString &cls, const QString &attrs, const QRectF &r)
{
    return u"<%1 Name=\"B\" Left=\"%2\" Top=\"%3\" Width=\"%4\" Height=\"%5\" %6/>"_s.arg(cls)
        .arg(r.left())
        .arg(r.top())
        .arg(r.width())
        .arg(r.height())
        .arg(attrs);
}

// The value comes from the bound dataset, as layouts bind it.
const QString FieldExpression = u"Expression=\"&lt;S.&quot;KOD&quot;&gt;\""_s;

// Runs a layout against a dataset S with the single column KOD and one row per value. The engine
// and the temporary folder are gone when this returns, so the prepared report must render and
// export without them.
std::unique_ptr<kv::report::PreparedReport> prepare(const QByteArray &xml, const QVariantList &values,
                                                    QStringList *notes = nullptr)
{
    QTemporaryDir dir;
    Engine engine;
    loadXml(engine, dir, xml);
    QList<QVariantList> rows;
    // The inner braces make a row of one cell; a row is itself a list of variants.
    for (const QVariant &v : values)
        rows << QVariantList{v};
    // The name must be the one pageWith gives as DataSetName and FieldExpression uses, or band and
    // barcode would have no data.
    engine.bind(u"S"_s, table({u"KOD"_s}, rows));
    return engine.prepare(notes);
}

bool dark(QRgb p)
{
    // Splits at mid-grey, so a blurred edge pixel counts as dark only when at least about half of
    // it is covered.
    return qGray(p) < 128;
}

QRect pixels(const QRectF &units)
{
    // Rounds outwards to whole pixels, so the result covers the full rectangle even when its edges
    // fall between pixels.
    return QRectF(units.topLeft() * PxPerUnit, units.size() * PxPerUnit).toAlignedRect();
}

// Counts the dark pixels outside the area over the whole page, which catches symbols or digits
// spilling out of their object.
int darkOutside(const QImage &img, const QRect &inside)
{
    int n = 0;
    // Two pixels of slack on each side for rounding and smoothed edges, less than one layout unit.
    const QRect allowed = inside.adjusted(-2, -2, 2, 2);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (dark(img.pixel(x, y)) && !allowed.contains(x, y))
                ++n;
    return n;
}

// The smallest rectangle holding all dark pixels of the area, empty when there are none. The area
// has to lie within the image, since pixels are read without a bounds check.
QRect darkBounds(const QImage &img, const QRect &within)
{
    QRect b;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (dark(img.pixel(x, y)))
                b |= QRect(x, y, 1, 1);
    return b;
}

// Count modules along a line of pixels, sampled at their centres between the first
// and the last dark pixel of the line.
std::vector<bool> modulesAlong(const QImage &img, QPoint from, QPoint to, int count)
{
    std::vector<bool> line;
    // One pixel per step towards the end point, in either direction. Both points must lie on the
    // same row or column; on a skewed line the loop would step past the end point and never stop.
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    for (QPoint p = from;; p += step) {
        line.push_back(dark(img.pixel(p)));
        if (p == to)
            break;
    }
    const auto first = std::find(line.begin(), line.end(), true);
    // Searching from the back gives a reverse iterator; its distance to rend() is the index just
    // behind the last dark pixel.
    const auto last = std::find(line.rbegin(), line.rend(), true);
    // A line without any dark pixel gives no modules, which decodeEan13 then rejects by the count.
    if (first == line.end())
        return {};
    const double start = double(first - line.begin());
    // The quiet zones at both ends are left out, so the count must cover only what lies between
    // the first and the last bar.
    const double span = double(line.rend() - last) - start;
    std::vector<bool> out;
    // With 95 modules over 570 pixels each is 6 wide, and the samples fall 3, 9, 15 and so on
    // behind the start. Sampling at centres keeps rounding at the edges out of the result.
    for (int i = 0; i < count; ++i)
        out.push_back(line[size_t(start + (i + 0.5) * span / count)]);
    return out;
}

// The digits an EAN-13 symbol of 95 modules carries, read with the standard's own
// tables; empty when the modules are no valid EAN-13.
QString decodeEan13(const std::vector<bool> &m)
{
    // Only the L patterns are stored, indexed by digit; the R and G patterns are derived from them
    // in the loop below.
    static const char *const L[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                      "0110001", "0101111", "0111011", "0110111", "0001011"};
    // The first digit has no bars of its own. It shows in which of the left six digits use L and
    // which use G patterns, so this table is searched by that sequence.
    static const char *const FirstDigit[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                               "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    // 3 for the start guard, 6 times 7 for the left digits, 5 for the middle guard, 6 times 7 for
    // the right digits and 3 for the end guard.
    if (m.size() != 95)
        return {};
    const auto bits = [&](int from, int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += m[size_t(from + i)] ? u'1' : u'0';
        return s;
    };
    // The guards sit at 0, at 3 + 42 = 45 and at 50 + 42 = 92. Checking them first rejects a line
    // that was sampled out of step.
    if (bits(0, 3) != u"101"_s || bits(45, 5) != u"01010"_s || bits(92, 3) != u"101"_s)
        return {};
    const auto complement = [](QString s) {
        for (QChar &c : s)
            c = c == u'1' ? u'0' : u'1';
        return s;
    };
    QString digits, parity;
    for (int i = 0; i < 12; ++i) {
        // Left digits start at 3, 10 and so on to 38; the right ones skip the middle guard and run
        // from 50 to 85.
        const QString code = bits(i < 6 ? 3 + 7 * i : 50 + 7 * (i - 6), 7);
        int found = -1;
        for (int d = 0; d < 10 && found < 0; ++d) {
            const QString l = QString::fromLatin1(L[d]);
            // R is L with bars and spaces swapped, and G is R read backwards. For the digit 0, L
            // is 0001101, R is 1110010 and G is 0100111.
            const QString r = complement(l);
            QString g = r;
            std::reverse(g.begin(), g.end());
            // No pattern is in both the L and the G set, so the first match is the only one. The
            // right half allows R alone.
            if (i < 6 && (code == l || code == g)) {
                found = d;
                parity += code == l ? u'L' : u'G';
            } else if (i >= 6 && code == r) {
                found = d;
            }
        }
        if (found < 0)
            return {};
        digits += QChar(u'0' + found);
    }
    // The sequence LGGLLG stands for a leading 5, for example. The check digit is returned as read
    // and not recalculated here; callers compare the full thirteen digits.
    for (int d = 0; d < 10; ++d)
        if (parity == QString::fromLatin1(FirstDigit[d]))
            return QChar(u'0' + d) + digits;
    return {};
}

// zint's own encoding of a value: the modules it sets, row by row.
struct Reference
{
    int rows = 0;
    int width = 0;
    // Indexed by row, then column, with true for a dark module. Linear symbols are compared by
    // their first row.
    std::vector<std::vector<bool>> modules;
};

Reference zintModules(int symbology, const QString &value)
{
    // The deleter gives the symbol back to zint on each way out of the function.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> s(ZBarcode_Create(), &ZBarcode_Delete);
    s->symbology = symbology;
    // Makes zint take the input as UTF-8, which is what toUtf8() below supplies.
    s->input_mode = UNICODE_MODE;
    const QByteArray data = value.toUtf8();
    // Codes below ZINT_ERROR are warnings and still leave a usable symbol. The check is EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    EXPECT_LT(
        ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())),
        ZINT_ERROR)
        << s->errtxt;
    Reference r{s->rows, s->width, {}};
    for (int y = 0; y < s->rows; ++y) {
        r.modules.emplace_back();
        // zint packs eight modules into a byte, lowest bit first: module 10 is bit 2 of byte 1.
        for (int x = 0; x < s->width; ++x)
            r.modules.back().push_back((s->encoded_data[y][x >> 3] >> (x & 7)) & 1);
    }
    return r;
}

// Compares the rendered pixels with zint's modules for the same value, so it tests the choice of
// symbology and the drawing, not zint's encoding itself.
TEST(ReportBarcode, DrawsWhatZintEncodesInsideItsRectangle)
{
    const struct
    {
        const char *name;
        QString cls;
        QString barType;
        QString value;
        int symbology; // the symbology zint is expected to draw
        bool matrix;   // rows of square modules rather than bars
    } cases[] = {
        {"EAN-13 without its check digit", u"TfrxBarCodeView"_s, u"bcCodeEAN13"_s, u"590123412345"_s,
         BARCODE_EANX, false},
        {"EAN-13 with its check digit", u"TfrxBarCodeView"_s, u"bcCodeEAN13"_s, u"4006381333931"_s,
         BARCODE_EANX_CHK, false},
        {"EAN-8", u"TfrxBarCodeView"_s, u"bcCodeEAN8"_s, u"9638507"_s, BARCODE_EANX, false},
        {"UPC-A", u"TfrxBarCodeView"_s, u"bcCodeUPC_A"_s, u"03600029145"_s, BARCODE_UPCA, false},
        {"Code 128", u"TfrxBarCodeView"_s, u"bcCode128"_s, u"Teklif-2024/15"_s, BARCODE_CODE128, false},
        {"Code 39", u"TfrxBarCodeView"_s, u"bcCode39"_s, u"KV-15"_s, BARCODE_CODE39, false},
        {"2 of 5 interleaved", u"TfrxBarCodeView"_s, u"bcCode_2_5_interleaved"_s, u"12345678"_s,
         BARCODE_C25INTER, false},
        {"Codabar", u"TfrxBarCodeView"_s, u"bcCodeCodabar"_s, u"A40156B"_s, BARCODE_CODABAR, false},
        {"QR", u"TfrxBarcode2DView"_s, u"bcCodeQR"_s, u"https://kavrin.example/teklif/15"_s, BARCODE_QRCODE,
         true},
        {"Data Matrix", u"TfrxBarcode2DView"_s, u"bcCodeDataMatrix"_s, u"KV-2024-0015"_s, BARCODE_DATAMATRIX,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // At Zoom 2 the 420 units hold up to 210 modules. A longer value would be squeezed to the
        // rectangle and fail the check of the module width below.
        const QRectF rect = c.matrix ? QRectF(40, 30, 150, 150) : QRectF(20, 30, 420, 110);
        QStringList notes;
        const auto report =
            prepare(pageWith(barcodeXml(
                        c.cls, u"BarType=\"%1\" Zoom=\"2\" %2"_s.arg(c.barType, FieldExpression), rect)),
                    {c.value}, &notes);
        EXPECT_TRUE(notes.isEmpty()) << notes.join(u" | "_s).toStdString();
        const QImage img = report->renderPage(0, Dpi);
        const QRect inside = pixels(rect);
        EXPECT_EQ(darkOutside(img, inside), 0);
        const QRect symbol = darkBounds(img, inside);
        // An empty rectangle would make the sampling below meaningless, so the test ends here.
        ASSERT_FALSE(symbol.isEmpty());

        const Reference ref = zintModules(c.symbology, c.value);
        if (c.matrix) {
            // Square modules filling the rectangle's shorter side, each where zint put it.
            EXPECT_NEAR(symbol.width(), symbol.height(), 2);
            // Being square alone would also pass for a tiny symbol; this asks for more than nine
            // tenths of the rectangle's side.
            EXPECT_GT(symbol.width(), inside.width() * 0.9);
            int wrong = 0;
            for (int row = 0; row < ref.rows; ++row)
                for (int col = 0; col < ref.width; ++col) {
                    // Scales the module's centre to pixels: with 25 modules over 450 pixels,
                    // column 0 is sampled 9 pixels from the left.
                    const QPoint centre(symbol.left() + int((col + 0.5) * symbol.width() / ref.width),
                                        symbol.top() + int((row + 0.5) * symbol.height() / ref.rows));
                    // Adds 1 for each mismatch, so a bad symbol gives one failure with a count
                    // instead of hundreds of lines.
                    wrong += dark(img.pixel(centre)) != ref.modules[size_t(row)][size_t(col)];
                }
            EXPECT_EQ(wrong, 0);
        } else {
            // The bars, a little below their top (above any text), module by module from
            // the first bar to the last (some symbols end in a space).
            const std::vector<bool> &row = ref.modules[0];
            // base() of the reverse iterator points just behind the last dark module, so this is
            // the number of modules up to and including the last bar. modulesAlong also ends at
            // the last dark pixel, and both must cover the same stretch.
            const int bars = int(std::find(row.rbegin(), row.rend(), true).base() - row.begin());
            const int y = symbol.top() + 3;
            EXPECT_EQ(modulesAlong(img, {inside.left(), y}, {inside.right(), y}, bars),
                      std::vector<bool>(row.begin(), row.begin() + bars));
            // Zoom 2: the narrowest bar is two layout units wide.
            const QRect barLine = darkBounds(img, QRect(inside.left(), y, inside.width(), 1));
            // Pixels back to units, shared among the modules: 570 pixels are 190 units, and over
            // 95 modules that gives 2.0.
            const double moduleUnits = (barLine.width() / PxPerUnit) / bars;
            EXPECT_NEAR(moduleUnits, 2.0, 0.1);
        }
    }
}

TEST(ReportBarcode, Ean13FromEachRowReadsBackAndShowsItsDigits)
{
    // Upright and turned a quarter counter-clockwise, one row after the other.
    const QRectF upright(20, 10, 240, 90), turned(300, 10, 100, 260);
    // The second object is spelled out because barcodeXml would name it B as well. At 260 units it
    // still fits the band height of 280 passed below.
    const QString objects = barcodeXml(u"TfrxBarCodeView"_s,
                                       u"BarType=\"bcCodeEAN13\" Zoom=\"2\" "_s + FieldExpression, upright) +
                            u"<TfrxBarCodeView Name=\"R\" Left=\"300\" Top=\"10\" Width=\"100\" "
                            u"Height=\"260\" BarType=\"bcCodeEAN13\" "
                            "Rotation=\"90\" Zoom=\"2\" Expression=\"&lt;S.&quot;KOD&quot;&gt;\"/>"_s;
    // One value without and one with its check digit, so the two pages cover both accepted
    // lengths.
    const auto report =
        prepare(pageWith(objects, u"TfrxMasterData"_s, 280), {u"590123412345"_s, u"8690504000013"_s});
    // Fatal, because the loop below renders both pages by index.
    ASSERT_EQ(report->pageCount(), 2);
    // The first value is completed: weighted 1 and 3 in turn its digits sum to 83, and 7 is
    // missing to 90. The second already ends in its correct digit.
    const QStringList expected = {u"5901234123457"_s, u"8690504000013"_s};
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const QImage img = report->renderPage(page, Dpi);
        const QRect a = pixels(upright);
        const QRect bars = darkBounds(img, a);
        EXPECT_EQ(decodeEan13(modulesAlong(img, {a.left(), bars.top() + 3}, {a.right(), bars.top() + 3}, 95)),
                  expected[page]);
        // Turned: the bars lie across, read from the bottom up; their tops face left.
        const QRect b = pixels(turned);
        const QRect across = darkBounds(img, b);
        // Taller than wide shows that the symbol really was turned and not just placed in the
        // narrow rectangle.
        EXPECT_GT(across.height(), across.width());
        // The direction matters: read from the top, all six left digits would match G patterns, a
        // sequence no first digit has, and the result would be empty.
        EXPECT_EQ(
            decodeEan13(modulesAlong(img, {across.left() + 3, b.bottom()}, {across.left() + 3, b.top()}, 95)),
            expected[page]);
        EXPECT_EQ(darkOutside(img, a | b), 0);
        // The digits are text, twice (the turned copy's are a picture).
        const QString text = report->pageText(page);
        // The digits are printed in groups, so each half is looked up by itself: "901234" and
        // "123457" for the first page.
        EXPECT_TRUE(text.contains(expected[page].mid(1, 6))) << text.toStdString();
        EXPECT_TRUE(text.contains(expected[page].mid(7))) << text.toStdString();
    }
}

TEST(ReportBarcode, OptionsAndBindingsAsTheLayoutSays)
{
    const QRectF rect(20, 20, 400, 120);
    // Draws the same Code 128 value with the given attributes and returns the symbol's width in
    // layout units. The printed text is handed out on request, and each call also checks that
    // nothing leaves the rectangle.
    const auto widthOf = [&](const QString &attrs, QString *text = nullptr) {
        const auto report =
            prepare(pageWith(barcodeXml(u"TfrxBarCodeView"_s,
                                        u"BarType=\"bcCode128\" "_s + attrs + u' ' + FieldExpression, rect)),
                    {u"KV-15"_s});
        if (text)
            *text = report->pageText(0);
        const QImage img = report->renderPage(0, Dpi);
        EXPECT_EQ(darkOutside(img, pixels(rect)), 0) << attrs.toStdString();
        return darkBounds(img, pixels(rect)).width() / PxPerUnit;
    };
    QString shown, hidden;
    const double one = widthOf(u"Zoom=\"1\""_s, &shown);
    // Compares a ratio, so the test need not know how many modules the value takes.
    EXPECT_NEAR(widthOf(u"Zoom=\"2\" ShowText=\"False\""_s, &hidden) / one, 2.0, 0.05);
    EXPECT_TRUE(shown.contains(u"KV-15"_s)) << shown.toStdString();
    EXPECT_FALSE(hidden.contains(u"KV-15"_s)) << hidden.toStdString();
    // A zoom wider than the rectangle is held to it; AutoSize off fills it.
    EXPECT_LE(widthOf(u"Zoom=\"40\""_s), rect.width());
    EXPECT_NEAR(widthOf(u"Zoom=\"1\" AutoSize=\"False\""_s), rect.width(), 2);
    // The value as the layout binds it: an expression, the text with expressions in it,
    // or the dataset's field; the expression first.
    const struct
    {
        // The dataset holds "15" in all three cases, so the "KV-" in the first two results can
        // only come from the binding. The fixed Text in the first one must lose against the
        // expression.
        QString binding;
        // Code 39 prints its start and stop characters as asterisks around the value.
        QString shown;
    } bindings[] = {
        {u"Expression=\"'KV-' + &lt;S.&quot;KOD&quot;&gt;\" Text=\"12345678\""_s, u"*KV-15*"_s},
        {u"Text=\"KV-[S.&quot;KOD&quot;]\""_s, u"*KV-15*"_s},
        {u"DataSet=\"frxS\" DataSetName=\"S\" DataField=\"KOD\""_s, u"*15*"_s},
    };
    for (const auto &b : bindings) {
        const auto report =
            prepare(pageWith(barcodeXml(u"TfrxBarCodeView"_s, u"BarType=\"bcCode39\" "_s + b.binding, rect)),
                    {u"15"_s});
        EXPECT_EQ(squeezed(report->pageText(0)), b.shown) << b.binding.toStdString();
    }
}

TEST(ReportBarcode, ValuesItCannotEncodeLeaveTheFrameAndANote)
{
    const struct
    {
        // Inserted between quotes, so the third case can end the attribute itself and add
        // CalcCheckSum after it; the closing quote comes from the format string.
        QString barType;
        QString value;
        // A part of the expected note, which keeps the cases independent of the wording around it.
        QString reason;
    } cases[] = {
        {u"bcCodeEAN13"_s, u"12345"_s, u"12 ya da 13 rakam olmalı"_s},
        {u"bcCodeEAN13"_s, u"59012341234AB"_s, u"12 ya da 13 rakam olmalı"_s},
        {u"bcCodeEAN13\" CalcCheckSum=\"False"_s, u"5901234123458"_s, u"kontrol basamağı yanlış"_s},
        {u"bcCode39"_s, u"küçük"_s, u"kodlanamayan karakter"_s},
        {u"bcCodeNoSuchThing"_s, u"123"_s, u"barkod türü tanınmıyor"_s},
    };
    const QRectF rect(40, 30, 300, 80);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        QStringList notes;
        const auto report = prepare(
            pageWith(
                barcodeXml(u"TfrxBarCodeView"_s, u"BarType=\"%1\" %2"_s.arg(c.barType, FieldExpression),
                           rect) +
                u"<TfrxMemoView Name=\"M\" Left=\"40\" Top=\"200\" Width=\"200\" Height=\"20\" Text=\"Sonraki\"/>"_s),
            {c.value}, &notes);
        const QString text = report->pageText(0);
        EXPECT_TRUE(text.contains(u"Barkod çizilemedi"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Sonraki"_s)) << "the page goes on";
        // Exactly one note per refusal, neither missing nor repeated.
        EXPECT_EQ(notes.filter(c.reason).size(), 1) << notes.join(u" | "_s).toStdString();
        const QImage img = report->renderPage(0, Dpi);
        // The frame is checked in windows of 7 by 7 pixels around the middle of each side, which
        // leaves room for rounding of the line's position.
        const QRect r = pixels(rect);
        // A frame on all four sides, and no bars above the note.
        for (const QPoint p : {QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom()),
                               QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y())})
            EXPECT_FALSE(darkBounds(img, QRect(p - QPoint(3, 3), QSize(7, 7))).isEmpty())
                << p.x() << "," << p.y();
        // Starts 4 pixels inside so the frame itself is not counted, and covers only the upper
        // fifth because the message stands further down.
        const QRect upper(r.left() + 4, r.top() + 4, r.width() - 8, r.height() / 5);
        EXPECT_TRUE(darkBounds(img, upper).isEmpty()) << "bars drawn after all";
    }
    // One note for every row refused for the same reason; each page shows its own value.
    QStringList rowNotes;
    // Two rows with different bad values on two pages, to see whether notes are merged by reason.
    const auto rows = prepare(
        pageWith(barcodeXml(u"TfrxBarCodeView"_s, u"BarType=\"bcCodeEAN13\" "_s + FieldExpression, rect),
                 u"TfrxMasterData"_s, 280),
        {u"12345"_s, u"678"_s}, &rowNotes);
    ASSERT_EQ(rows->pageCount(), 2);
    EXPECT_TRUE(rows->pageText(0).contains(u"'12345'"_s));
    EXPECT_TRUE(rows->pageText(1).contains(u"'678'"_s));
    // The note names the object and the reason but not the value; with the value in it the two
    // rows would give two different notes.
    EXPECT_EQ(rowNotes, QStringList{u"'B' barkodu çizilemedi: EAN-13: 12 ya da 13 rakam olmalı"_s});

    // An empty value is no fault: nothing is drawn, nothing said.
    QStringList notes;
    const auto empty = prepare(
        pageWith(barcodeXml(u"TfrxBarCodeView"_s, u"BarType=\"bcCodeEAN13\" "_s + FieldExpression, rect)),
        {QVariant()}, &notes);
    // Not even the frame of a refused value may appear here.
    EXPECT_TRUE(darkBounds(empty->renderPage(0, Dpi), pixels(rect)).isEmpty());
    EXPECT_TRUE(notes.isEmpty()) << notes.join(u" | "_s).toStdString();
}

// With CalcCheckSum absent or True the last digit of a full-length value is replaced by the
// calculated one: 5901234123450 is drawn as 5901234123457. With False the same kind of value is
// checked and refused if wrong. A value without its check digit is completed when the attribute is
// absent.
TEST(ReportBarcode, CheckDigitsAsCalcCheckSumSays)
{
    // What the symbol carries, read from its printed digits; for EAN-13 also from the bars.
    const struct
    {
        // For UPC-E0 six digits, seven with the check digit, or eight with a leading 0 are
        // accepted; "11234565" is refused because it begins with 1. The E1 case puts that 1 in
        // front by itself.
        QString barType;
        QString calc; // CalcCheckSum as written; empty = absent
        QString value;
        QString shown;  // the digits printed, spaces left out; empty = refused
        QString reason; // why refused
    } cases[] = {
        {u"bcCodeEAN13"_s, {}, u"590123412345"_s, u"5901234123457"_s, {}},
        {u"bcCodeEAN13"_s, {}, u"5901234123450"_s, u"5901234123457"_s, {}},
        {u"bcCodeEAN13"_s, u"True"_s, u"4006381333939"_s, u"4006381333931"_s, {}},
        {u"bcCodeEAN13"_s, u"False"_s, u"4006381333931"_s, u"4006381333931"_s, {}},
        {u"bcCodeEAN13"_s, u"False"_s, u"4006381333939"_s, {}, u"kontrol basamağı yanlış"_s},
        {u"bcCodeEAN8"_s, {}, u"96385074"_s, u"96385074"_s, {}},
        {u"bcCodeEAN8"_s, {}, u"96385071"_s, u"96385074"_s, {}},
        {u"bcCodeEAN8"_s, {}, u"9638507"_s, u"96385074"_s, {}},
        {u"bcCodeEAN8"_s, u"False"_s, u"96385071"_s, {}, u"kontrol basamağı yanlış"_s},
        {u"bcCodeUPC_A"_s, {}, u"036000291455"_s, u"036000291452"_s, {}},
        {u"bcCodeUPC_A"_s, u"False"_s, u"036000291452"_s, u"036000291452"_s, {}},
        {u"bcCodeUPC_A"_s, u"False"_s, u"036000291455"_s, {}, u"kontrol basamağı yanlış"_s},
        {u"bcCodeUPC_E0"_s, {}, u"123456"_s, u"01234565"_s, {}},
        {u"bcCodeUPC_E0"_s, {}, u"1234560"_s, u"01234565"_s, {}},
        {u"bcCodeUPC_E0"_s, u"False"_s, u"1234565"_s, u"01234565"_s, {}},
        {u"bcCodeUPC_E0"_s, u"False"_s, u"1234560"_s, {}, u"kontrol basamağı yanlış"_s},
        {u"bcCodeUPC_E0"_s, {}, u"01234569"_s, u"01234565"_s, {}},
        {u"bcCodeUPC_E0"_s, u"False"_s, u"01234565"_s, u"01234565"_s, {}},
        {u"bcCodeUPC_E0"_s, {}, u"11234565"_s, {}, u"6 ya da 7 rakam olmalı"_s},
        {u"bcCodeUPC_E1"_s, {}, u"123456"_s, u"11234562"_s, {}},
        {u"bcCodeITF14"_s, {}, u"1540014128876"_s, u"15400141288763"_s, {}},
        {u"bcCodeITF14"_s, {}, u"15400141288760"_s, u"15400141288763"_s, {}},
        {u"bcCodeITF14"_s, u"False"_s, u"15400141288763"_s, u"15400141288763"_s, {}},
        {u"bcCodeITF14"_s, u"False"_s, u"15400141288760"_s, {}, u"kontrol basamağı yanlış"_s},
    };
    const QRectF rect(20, 30, 420, 110);
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.barType + u' ' + c.calc + u' ' + c.value).toStdString());
        // Leaves the attribute out altogether when calc is empty, since an attribute with an empty
        // value would be a different case.
        const QString calc = c.calc.isEmpty() ? QString() : u"CalcCheckSum=\"%1\" "_s.arg(c.calc);
        QStringList notes;
        const auto report = prepare(
            pageWith(barcodeXml(u"TfrxBarCodeView"_s,
                                u"BarType=\"%1\" Zoom=\"2\" %2%3"_s.arg(c.barType, calc, FieldExpression), rect)),
            {c.value}, &notes);
        const QString text = report->pageText(0);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(text.contains(u"Barkod çizilemedi"_s)) << text.toStdString();
            // The filter makes sure the refusal has the expected cause and not just any.
            EXPECT_EQ(notes.filter(c.reason).size(), 1) << notes.join(u" | "_s).toStdString();
            continue;
        }
        EXPECT_TRUE(notes.isEmpty()) << notes.join(u" | "_s).toStdString();
        // Works on a copy because remove() changes the string in place. The whole page text must
        // equal the digits, so any stray character fails too.
        EXPECT_EQ(QString(text).remove(QRegularExpression(u"\\s+"_s)), c.shown);
        // Only EAN-13 has a decoder here, so the other types are judged by their printed digits.
        if (c.barType == u"bcCodeEAN13"_s) {
            const QImage img = report->renderPage(0, Dpi);
            const QRect r = pixels(rect);
            const QRect bars = darkBounds(img, r);
            EXPECT_EQ(decodeEan13(modulesAlong(img, {r.left(), bars.top() + 3}, {r.right(), bars.top() + 3}, 95)),
                      c.shown);
        }
    }
}

TEST(ReportBarcode, PdfExportShowsTheSymbolAndItsDigits)
{
    // A missing tool fails the test instead of skipping it, so the PDF check cannot drop out
    // unnoticed.
    const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
    ASSERT_FALSE(pdftoppm.isEmpty()) << "pdftoppm (poppler-utils) is not installed";
    const QRectF rect(40, 30, 240, 90);
    const auto report =
        prepare(pageWith(barcodeXml(u"TfrxBarCodeView"_s,
                                    u"BarType=\"bcCodeEAN13\" Zoom=\"2\" "_s + FieldExpression, rect)),
                {u"590123412345"_s});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"barkod.pdf"_s);
    QString error;
    ASSERT_TRUE(report->exportPdf(pdf, &error)) << error.toStdString();
    // The six digits of the left group must be in the file as text that can be extracted, not only
    // as drawn shapes.
    EXPECT_TRUE(pdfText(pdf).contains(u"901234"_s));

    QProcess p;
    // Rendering at the same Dpi lets pixels() and the module sampling work unchanged on the PDF
    // page. With -singlefile the output name gets no page number, which makes it sayfa.png.
    p.start(pdftoppm,
            {u"-r"_s, QString::number(Dpi), u"-png"_s, u"-singlefile"_s, pdf, dir.filePath(u"sayfa"_s)});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QImage img(dir.filePath(u"sayfa.png"_s));
    // Also catches a run of the tool that finished but produced no picture.
    ASSERT_FALSE(img.isNull());
    const QRect r = pixels(rect);
    EXPECT_EQ(darkOutside(img, r), 0);
    const QRect bars = darkBounds(img, r);
    // The same line of pixels is decoded as in the preview tests, so both outputs must carry the
    // same number, including the calculated 7.
    EXPECT_EQ(decodeEan13(modulesAlong(img, {r.left(), bars.top() + 3}, {r.right(), bars.top() + 3}, 95)),
              u"5901234123457"_s);
}

} // namespace
