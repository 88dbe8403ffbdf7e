/*
 * Converts report layouts between their XML form and the Layout model. Reading decodes the bytes
 * to text, drops characters XML cannot hold, parses a tree of XmlElement, brings colours to one
 * form and then builds pages, bands and objects from the tree; writing builds the same kind of
 * tree from the model and runs the steps in reverse. Readers take the attributes they know out of
 * a copy of the element's list and keep the rest in properties, which the writers put back, so an
 * attribute given its own field needs a line on both sides. The defaults in Layout.h link the two
 * halves: an attribute absent from the file leaves the default, and many are written only when
 * they differ from it.
 */
#include "report/LayoutXml.h"

#include "report/DelphiStream.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace kv::report {

namespace {

// Deeper nesting than any real layout has is refused rather than followed.
constexpr int MaxElementDepth = 200;

// Windows-1252 for 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80 to 0x9F index the table from its start, so 0x80 takes entry 0, U+20AC. Other bytes
// equal their Latin-1 code point, which makes the function total: every byte gives one character.
QChar cp1252(unsigned char b)
{
    return b >= 0x80 && b < 0xA0 ? QChar(Cp1252High[b - 0x80]) : QChar(char16_t(b));
}

// UTF-8, byte by byte: a sequence that is not valid UTF-8 gives its first byte
// as Windows-1252 and decoding goes on with the next byte.
QString decodeUtf8Lenient(const QByteArray &data)
{
    QString out;
    out.reserve(data.size());
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = 0;
    // The byte order mark is skipped here because decodeLayoutText sends UTF-8 data with a mark to
    // this function and not to Qt's decoder.
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        i = 3;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out += QChar(char16_t(b));
            ++i;
            continue;
        }
        // A length of 0 marks a byte that cannot start a sequence, such as a stray continuation
        // byte (0x80 to 0xBF) or 0xF8 and above; it takes the fallback below.
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((b & 0xE0) == 0xC0) {
            len = 2, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, cp = b & 0x07, min = 0x10000;
        }
        // The length test comes before the loop, so a sequence cut off by the end of the data is
        // refused without reading past it.
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Refuses overlong forms, values beyond Unicode and encoded surrogates. For example 0xC0
        // 0x80 decodes to 0, below the minimum 0x80 for two bytes, so it is not taken as a NUL.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        // Only the first byte is consumed, so a valid character right after a bad byte is kept:
        // 0xC3 0x41 gives U+00C3 and then 'A'.
        if (!ok) {
            out += cp1252(b);
            ++i;
            continue;
        }
        out += QString::fromUcs4(&cp, 1);
        i += len;
    }
    return out;
}

// Characters XML cannot hold carry nothing a layout needs; the XML reader lets
// some of them through, so they go before it reads.
QString withoutInvalidCharacters(QString text)
{
    // Compacts the string in place. The write position never passes the read position, so no
    // unread character is overwritten, and truncate() cuts the leftover tail.
    qsizetype out = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        bool keep = (u >= 0x20 || u == u'\t' || u == u'\n' || u == u'\r') && u != 0xFFFE && u != 0xFFFF;
        // A surrogate pair is kept or dropped as a unit. The low half is consumed together with
        // its high half, so a low surrogate met on its own in the branch below has no partner.
        if (c.isHighSurrogate()) {
            keep = i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            if (keep) {
                text[out++] = c;
                text[out++] = text.at(++i);
                continue;
            }
        } else if (c.isLowSurrogate()) {
            keep = false;
        }
        if (keep)
            text[out++] = c;
    }
    text.truncate(out);
    return text;
}

// Looks for the encoding in the XML declaration within the first 256 bytes, read as Latin-1 so
// that any byte is acceptable. The pattern is anchored at the start, so data with a UTF-8 byte
// order mark does not match and gives an empty string, which decodeLayoutText treats as UTF-8.
QString declaredEncoding(const QByteArray &data)
{
    const QByteArray head = data.left(256);
    static const QRegularExpression re(uR"re(^\s*<\?xml[^>]*encoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])re"_s);
    const auto m = re.match(QString::fromLatin1(head));
    return m.hasMatch() ? m.captured(1) : QString();
}

// Must be called while the reader still stands at the error, since the line and column are its
// current position. They count in the cleaned text: line numbers agree with the file because line
// breaks are kept, but a column can shift where characters were removed.
QString reasonText(const QXmlStreamReader &xml)
{
    QString what;
    switch (xml.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        what = u"dosya yarıda bitiyor"_s;
        break;
    case QXmlStreamReader::NotWellFormedError:
        what = u"XML yapısı bozuk"_s;
        break;
    case QXmlStreamReader::UnexpectedElementError:
        what = u"beklenmeyen öğe"_s;
        break;
    default:
        what = xml.errorString();
        break;
    }
    return u"%1 (satır %2, sütun %3)"_s.arg(what).arg(xml.lineNumber()).arg(xml.columnNumber());
}

// Builds the tree with a stack of the open elements, whose top is the parent of the next start
// tag. Only elements and attributes are kept; text between tags, comments and processing
// instructions are passed over. Both root and reason must be non-null, and on failure root may be
// partly filled.
bool parseTree(const QString &text, XmlElement *root, QString *reason)
{
    QXmlStreamReader xml(text);
    // Prefixed names stay as written, so that what is written back reads the same.
    xml.setNamespaceProcessing(false);
    std::vector<XmlElement *> stack;
    bool haveRoot = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            XmlElement *el;
            if (stack.empty()) {
                if (haveRoot)
                    break; // reported as an error by the reader
                haveRoot = true;
                el = root;
            } else {
                // The stack holds the open elements, so 200 levels including the root are accepted
                // and the 201st is refused. The recursive functions that walk the tree afterwards
                // rely on this bound.
                if (int(stack.size()) >= MaxElementDepth) {
                    *reason = u"öğeler çok derin iç içe"_s;
                    return false;
                }
                // Growing children may move earlier siblings, but those are closed and no longer
                // on the stack. The pointers still on it are ancestors, whose own vectors do not
                // grow while a child is open.
                stack.back()->children.emplace_back();
                el = &stack.back()->children.back();
            }
            el->name = xml.qualifiedName().toString();
            for (const QXmlStreamAttribute &a : xml.attributes())
                el->attributes.set(a.qualifiedName().toString(), a.value().toString());
            stack.push_back(el);
        } else if (token == QXmlStreamReader::EndElement) {
            if (!stack.empty())
                stack.pop_back();
        }
    }
    // Checked after the loop because atEnd() is also true once the reader has hit an error; a
    // truncated file ends up here.
    if (xml.hasError()) {
        *reason = reasonText(xml);
        return false;
    }
    if (!haveRoot) {
        *reason = u"dosyada hiç öğe yok"_s;
        return false;
    }
    return true;
}

// Anything other than "True" in any letter case is false, including "1" and an empty value.
// Callers test for presence first, so a missing attribute keeps the model's default instead of
// becoming false.
bool isTrue(const QString &v)
{
    return v.compare(u"True"_s, Qt::CaseInsensitive) == 0;
}

// Whole numbers are read as 64-bit and narrowed, so 4278190080 (0xFF000000) becomes -16777216 with
// the same bits. Text that is not a whole number goes to parseInt, which truncates: "12,5" gives
// 12. Going through parseInt for everything would clamp large colours instead of wrapping them.
int intValue(const QString &v, int fallback)
{
    bool ok = false;
    const qlonglong n = v.trimmed().toLongLong(&ok);
    if (!ok)
        return parseInt(v, fallback);
    return int(n); // colours are written as signed 32-bit values; larger ones wrap like them
}

// Pairs a model value with the word the files use for it. The tables built from this serve reading
// and writing alike, and the first entry of a table is what enumText writes for a value the table
// does not list.
template <typename E> struct EnumName
{
    E value;
    const char16_t *name;
};

constexpr EnumName<LineStyle> LineStyles[] = {
    {LineStyle::Solid, u"fsSolid"}, {LineStyle::Dash, u"fsDash"},         {LineStyle::Dot, u"fsDot"},
    {LineStyle::DashDot, u"fsDashDot"}, {LineStyle::DashDotDot, u"fsDashDotDot"}, {LineStyle::Double, u"fsDouble"}};
constexpr EnumName<HAlign> HAligns[] = {
    {HAlign::Left, u"haLeft"}, {HAlign::Right, u"haRight"}, {HAlign::Center, u"haCenter"}, {HAlign::Block, u"haBlock"}};
constexpr EnumName<VAlign> VAligns[] = {{VAlign::Top, u"vaTop"}, {VAlign::Bottom, u"vaBottom"}, {VAlign::Center, u"vaCenter"}};
constexpr EnumName<StretchMode> StretchModes[] = {{StretchMode::DontStretch, u"smDontStretch"},
                                                   {StretchMode::ActualHeight, u"smActualHeight"},
                                                   {StretchMode::MaxHeight, u"smMaxHeight"}};
constexpr EnumName<BandAlign> BandAligns[] = {
    {BandAlign::None, u"baNone"},   {BandAlign::Left, u"baLeft"},     {BandAlign::Right, u"baRight"},
    {BandAlign::Center, u"baCenter"}, {BandAlign::Width, u"baWidth"}, {BandAlign::Bottom, u"baBottom"},
    {BandAlign::Top, u"baTop"},     {BandAlign::Client, u"baClient"}};
constexpr EnumName<DisplayFormat::Kind> FormatKinds[] = {{DisplayFormat::Kind::Text, u"fkText"},
                                                          {DisplayFormat::Kind::Numeric, u"fkNumeric"},
                                                          {DisplayFormat::Kind::DateTime, u"fkDateTime"},
                                                          {DisplayFormat::Kind::Boolean, u"fkBoolean"}};

// Matches the word without regard to case. An unknown word gives the fallback, so reading does not
// fail on it.
template <typename E, size_t N> E enumFrom(const EnumName<E> (&names)[N], const QString &text, E fallback)
{
    for (const auto &n : names)
        if (text.compare(QString::fromUtf16(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    return fallback;
}

// The inverse of enumFrom. A value missing from the table yields the first name, so the result is
// never empty; a new enum value needs its own entry to survive saving.
template <typename E, size_t N> QString enumText(const EnumName<E> (&names)[N], E value)
{
    for (const auto &n : names)
        if (n.value == value)
            return QString::fromUtf16(n.name);
    return QString::fromUtf16(names[0].name);
}

// The order must match the index of Frame::lines: Left, Top, Right, Bottom. It is not the order of
// the Frame::Side flags, where Right (2) comes before Top (4).
const QString FrameLineNames[4] = {u"Frame.LeftLine"_s, u"Frame.TopLine"_s, u"Frame.RightLine"_s,
                                   u"Frame.BottomLine"_s};

// Colour attributes of the cross-platform flavour (Font.Color, Fill.BackColor,
// Frame.LeftLine.Color, ColorBar...), in every element, converted as they are read
// or written, so that everything in between sees one colour form.
void convertColours(XmlElement &el, const std::function<int(int)> &convert, int depth = 0)
{
    // The list is rebuilt because PropertyList gives only read access to its items; going through
    // them in order keeps the attribute order.
    PropertyList converted;
    for (const Attribute &a : el.attributes.items()) {
        bool ok = false;
        const qlonglong n = a.value.trimmed().toLongLong(&ok);
        // Only the part after the last dot decides, so "Frame.LeftLine.Color" and "ColorBar" count
        // as colours and "Font.Height" does not. The value must also be a whole number; a colour
        // given as a word is left as it is.
        const bool colour = ok && a.name.section(u'.', -1).contains(u"Color"_s);
        converted.set(a.name, colour ? QString::number(convert(int(n))) : a.value);
    }
    el.attributes = converted;
    if (depth < MaxElementDepth)
        for (XmlElement &c : el.children)
            convertColours(c, convert, depth + 1);
}

// --- reading ---

ReportObject readObject(const XmlElement &el, ObjectKind kind)
{
    // Fills an object from its element. Each take() removes the attribute from the copy, so what
    // remains at the end is what the model has no field for. Reading a known attribute without
    // removing it would leave a second, stale value in properties that objectElement appends after
    // the current one.
    ReportObject o;
    o.kind = kind;
    o.className = el.name;
    PropertyList a = el.attributes;
    o.name = a.take(u"Name"_s).value_or(QString());
    // The rectangle is stored as given and not normalised, because a line may have a negative
    // width or height that carries its direction.
    o.rect = QRectF(parseNumber(a.take(u"Left"_s).value_or(QString())), parseNumber(a.take(u"Top"_s).value_or(QString())),
                    parseNumber(a.take(u"Width"_s).value_or(QString())),
                    parseNumber(a.take(u"Height"_s).value_or(QString())));
    o.text = a.take(u"Text"_s).value_or(QString());
    o.dataSet = a.take(u"DataSet"_s).value_or(QString());
    o.dataSetName = a.take(u"DataSetName"_s).value_or(QString());
    o.dataField = a.take(u"DataField"_s).value_or(QString());
    if (auto v = a.take(u"Font.Name"_s))
        o.font.name = *v;
    if (auto v = a.take(u"Font.Height"_s))
        o.font.height = intValue(*v, o.font.height);
    // The mask keeps the four known flags: 19 becomes 3, which is Bold and Italic. Frame.Typ is
    // masked in the same way for its four sides.
    if (auto v = a.take(u"Font.Style"_s))
        o.font.style = intValue(*v, 0) & 15;
    if (auto v = a.take(u"Font.Color"_s))
        o.font.color = intValue(*v, ColorBlack);
    if (auto v = a.take(u"Font.Charset"_s))
        o.font.charset = intValue(*v, 1);
    if (auto v = a.take(u"Frame.Typ"_s))
        o.frame.sides = intValue(*v, 0) & 15;
    if (auto v = a.take(u"Frame.Color"_s))
        o.frame.color = intValue(*v, ColorBlack);
    if (auto v = a.take(u"Frame.Width"_s))
        o.frame.width = parseNumber(*v, 1);
    if (auto v = a.take(u"Frame.Style"_s))
        o.frame.style = enumFrom(LineStyles, *v, LineStyle::Solid);
    // An override is set only when its attribute is present. An empty optional means that the side
    // follows the frame's own colour, style or width, which differs from an override that happens
    // to hold the same value.
    for (int i = 0; i < 4; ++i) {
        if (auto v = a.take(FrameLineNames[i] + u".Color"_s))
            o.frame.lines[i].color = intValue(*v, ColorBlack);
        if (auto v = a.take(FrameLineNames[i] + u".Style"_s))
            o.frame.lines[i].style = enumFrom(LineStyles, *v, LineStyle::Solid);
        if (auto v = a.take(FrameLineNames[i] + u".Width"_s))
            o.frame.lines[i].width = parseNumber(*v, 1);
    }
    // Color is taken even when Fill.BackColor is present, so that it does not linger in properties
    // and contradict fillColor. Fill.BackColor wins if both exist, and saving writes only that
    // name.
    const auto oldColor = a.take(u"Color"_s);
    if (auto v = a.take(u"Fill.BackColor"_s))
        o.fillColor = intValue(*v, ColorNone);
    else if (oldColor)
        o.fillColor = intValue(*oldColor, ColorNone);
    if (auto v = a.take(u"HAlign"_s))
        o.hAlign = enumFrom(HAligns, *v, HAlign::Left);
    if (auto v = a.take(u"VAlign"_s))
        o.vAlign = enumFrom(VAligns, *v, VAlign::Top);
    if (auto v = a.take(u"WordWrap"_s))
        o.wordWrap = isTrue(*v);
    if (auto v = a.take(u"Visible"_s))
        o.visible = isTrue(*v);
    if (auto v = a.take(u"AllowHTMLTags"_s))
        o.allowHtml = isTrue(*v);
    if (auto v = a.take(u"StretchMode"_s))
        o.stretchMode = enumFrom(StretchModes, *v, StretchMode::DontStretch);
    if (auto v = a.take(u"Align"_s))
        o.align = enumFrom(BandAligns, *v, BandAlign::None);
    if (auto v = a.take(u"GapX"_s))
        o.gapX = parseNumber(*v, 2);
    if (auto v = a.take(u"GapY"_s))
        o.gapY = parseNumber(*v, 1);
    if (auto v = a.take(u"DisplayFormat.Kind"_s))
        o.displayFormat.kind = enumFrom(FormatKinds, *v, DisplayFormat::Kind::Text);
    if (auto v = a.take(u"DisplayFormat.FormatStr"_s))
        o.displayFormat.formatStr = *v;
    // Both the stored bytes and the decoded image are kept. setPicture compares them on saving to
    // decide whether the original bytes can be written back.
    if (auto v = a.take(u"Picture.PropData"_s)) {
        o.pictureBlob = QByteArray::fromHex(v->toLatin1());
        o.picture = delphi::pictureFromPropData(o.pictureBlob);
    }
    // Only rich objects have their PropData decoded here. On any other kind it stays in properties
    // as hex text and is written back from there.
    if (kind == ObjectKind::Rich) {
        if (auto v = a.take(u"PropData"_s)) {
            o.rtfBlob = QByteArray::fromHex(v->toLatin1());
            o.rtf = delphi::richTextFromPropData(o.rtfBlob);
        }
    }
    o.properties = a;
    o.children = el.children;
    return o;
}

// Reads a band and the objects inside it, with the same take-and-keep-the-rest scheme as
// readObject.
Band readBand(const XmlElement &el, BandKind kind)
{
    Band b;
    b.kind = kind;
    b.className = el.name;
    PropertyList a = el.attributes;
    b.name = a.take(u"Name"_s).value_or(QString());
    b.left = parseNumber(a.take(u"Left"_s).value_or(QString()));
    b.top = parseNumber(a.take(u"Top"_s).value_or(QString()));
    b.width = parseNumber(a.take(u"Width"_s).value_or(QString()));
    b.height = parseNumber(a.take(u"Height"_s).value_or(QString()));
    b.dataSet = a.take(u"DataSet"_s).value_or(QString());
    b.dataSetName = a.take(u"DataSetName"_s).value_or(QString());
    b.condition = a.take(u"Condition"_s).value_or(QString());
    b.childName = a.take(u"Child"_s).value_or(QString());
    if (auto v = a.take(u"Stretched"_s))
        b.stretched = isTrue(*v);
    if (auto v = a.take(u"StartNewPage"_s))
        b.startNewPage = isTrue(*v);
    if (auto v = a.take(u"Visible"_s))
        b.visible = isTrue(*v);
    b.properties = a;
    // Children of a known object class become objects and the others stay raw elements. Each group
    // keeps its own order, but bandElement writes all objects before the raw elements, so the
    // order between the two groups is not kept.
    for (const XmlElement &child : el.children) {
        if (auto k = objectKindForClass(child.name))
            b.objects.push_back(readObject(child, *k));
        else
            b.children.push_back(child);
    }
    return b;
}

// Reads a page with its bands and loose objects. The paper size is taken as already turned to the
// page's orientation, so landscape only records the setting and does not swap width and height.
Page readPage(const XmlElement &el)
{
    Page p;
    PropertyList a = el.attributes;
    p.name = a.take(u"Name"_s).value_or(QString());
    // A missing or unreadable size falls back to A4, 210 by 297 mm, the same values as the
    // defaults in Page.
    p.paperWidth = parseNumber(a.take(u"PaperWidth"_s).value_or(QString()), 210);
    p.paperHeight = parseNumber(a.take(u"PaperHeight"_s).value_or(QString()), 297);
    if (auto v = a.take(u"Orientation"_s))
        p.landscape = v->compare(u"poLandscape"_s, Qt::CaseInsensitive) == 0;
    p.leftMargin = parseNumber(a.take(u"LeftMargin"_s).value_or(QString()), 10);
    p.topMargin = parseNumber(a.take(u"TopMargin"_s).value_or(QString()), 10);
    p.rightMargin = parseNumber(a.take(u"RightMargin"_s).value_or(QString()), 10);
    p.bottomMargin = parseNumber(a.take(u"BottomMargin"_s).value_or(QString()), 10);
    // A paper of no size would give pages nothing can be placed on.
    if (!(p.paperWidth > 1 && p.paperWidth < 10000))
        p.paperWidth = 210;
    // The same limits as for the width: a height of 0 or 10000 becomes 297, while 9999 is kept.
    if (!(p.paperHeight > 1 && p.paperHeight < 10000))
        p.paperHeight = 297;
    if (auto v = a.take(u"BackPicture.PropData"_s)) {
        p.backPictureBlob = QByteArray::fromHex(v->toLatin1());
        p.backPicture = delphi::pictureFromPropData(p.backPictureBlob);
    }
    p.properties = a;
    // A class name is tried as a band first, then as an object. What is neither is kept whole,
    // with its subtree, so that it can be written back.
    for (const XmlElement &child : el.children) {
        if (auto k = bandKindForClass(child.name))
            p.bands.push_back(readBand(child, *k));
        else if (auto o = objectKindForClass(child.name))
            p.objects.push_back(readObject(child, *o));
        else
            p.children.push_back(child);
    }
    return p;
}

// Adds a reference unless the same pair is already listed. The name used in expressions is
// compared without case and the component name exactly, so two components sharing one expression
// name both stay.
void addDataset(Layout &layout, const DatasetRef &ref)
{
    for (const DatasetRef &d : layout.datasets)
        if (d.dataSetName.compare(ref.dataSetName, Qt::CaseInsensitive) == 0 && d.dataSet == ref.dataSet)
            return;
    layout.datasets.push_back(ref);
}

// The old flavour keeps the report's dataset and variable lists in a PropData
// stream, as strings of attributes (' DataSet="x" DataSetName="y"').
void readOldPropData(Layout &layout, const QString &hex)
{
    // A stream that cannot be read leaves the lists as they are and does not fail the load.
    const auto props = delphi::readProperties(QByteArray::fromHex(hex.toLatin1()));
    if (!props)
        return;
    static const QRegularExpression attr(uR"re((\w+)="([^"]*)")re"_s);
    // For ' DataSet="x" DataSetName="y"' the expression matches twice and fills one reference. An
    // entry without a DataSetName is skipped, since expressions could not refer to it.
    for (const QString &s : delphi::strings(*props, u"Datasets"_s)) {
        DatasetRef ref;
        for (auto it = attr.globalMatch(s); it.hasNext();) {
            const auto m = it.next();
            // The strings come out of the hex stream, which the cleaning of the XML text saw only
            // as digits, so invalid characters have to be removed here.
            if (m.captured(1) == u"DataSet"_s)
                ref.dataSet = withoutInvalidCharacters(m.captured(2));
            else if (m.captured(1) == u"DataSetName"_s)
                ref.dataSetName = withoutInvalidCharacters(m.captured(2));
        }
        if (!ref.dataSetName.isEmpty())
            addDataset(layout, ref);
    }
    for (const QString &s : delphi::strings(*props, u"Variables"_s)) {
        Variable v;
        // The model's default is true, so it is reset here and set again only when a Value
        // attribute is found. This keeps Value="" apart from no value at all.
        v.hasValue = false;
        for (auto it = attr.globalMatch(s); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(1) == u"Name"_s)
                v.name = withoutInvalidCharacters(m.captured(2));
            else if (m.captured(1) == u"Value"_s)
                v.value = withoutInvalidCharacters(m.captured(2)), v.hasValue = true;
        }
        // Variables already read from a Variables element win over those in the stream, so an old
        // entry does not replace or double a current one.
        const bool known = std::any_of(layout.variables.begin(), layout.variables.end(), [&](const Variable &x) {
            return x.name.compare(v.name, Qt::CaseInsensitive) == 0;
        });
        if (!v.name.isEmpty() && !known)
            layout.variables.push_back(v);
    }
}

// Maps the parsed root to the model. It expects a cleared layout, because it adds to the lists,
// and non-null pointers. The root's name is the only thing that makes it fail, and this is checked
// before the layout is touched.
bool buildLayout(const XmlElement &root, Layout *layout, QString *reason)
{
    if (root.name.compare(u"TfrxReport"_s, Qt::CaseInsensitive) != 0) {
        *reason = u"kök öğe TfrxReport değil, '%1'"_s.arg(root.name.left(60));
        return false;
    }
    Layout &l = *layout;
    PropertyList a = root.attributes;
    l.script = a.take(u"ScriptText.Text"_s).value_or(QString());
    for (const XmlElement &child : root.children) {
        if (child.name == u"Datasets"_s) {
            for (const XmlElement &item : child.children)
                addDataset(l, {item.attributes.value(u"DataSet"_s), item.attributes.value(u"DataSetName"_s)});
        } else if (child.name == u"Variables"_s) {
            // An entry without a name is dropped. Whether Value is present is recorded separately,
            // so that writeLayout can leave it out again.
            for (const XmlElement &item : child.children) {
                Variable v;
                v.name = item.attributes.value(u"Name"_s);
                v.hasValue = item.attributes.contains(u"Value"_s);
                v.value = item.attributes.value(u"Value"_s);
                if (!v.name.isEmpty())
                    l.variables.push_back(v);
            }
        } else if (child.name.compare(u"TfrxReportPage"_s, Qt::CaseInsensitive) == 0) {
            l.pages.push_back(readPage(child));
        } else {
            // Elements with no place in the model are kept as they are; writeLayout puts them
            // after the dataset and variable lists and before the pages.
            l.children.push_back(child);
        }
    }
    // Runs after the child elements, so their entries take precedence. The value is read without
    // being taken, so the stream stays in properties and is written back; the duplicate checks
    // keep the lists from doubling when such a file is read again.
    if (a.contains(u"PropData"_s)) {
        l.oldFlavour = true;
        readOldPropData(l, a.value(u"PropData"_s));
    }
    l.properties = a;
    return true;
}

// --- writing ---

void setIf(PropertyList &a, const QString &name, const QString &value, bool when)
{
    // The value argument is evaluated by the caller even when the condition is false, so it must
    // be valid in both cases.
    if (when)
        a.set(name, value);
}

void appendAll(PropertyList &to, const PropertyList &from)
{
    // Goes through set() one attribute at a time, so the order of the source list decides the
    // order in which they are written.
    for (const Attribute &x : from.items())
        to.set(x.name, x.value);
}

// A picture we could not read, or did not change, stays in the file as it came.
void setPicture(PropertyList &a, const QString &name, const QByteArray &picture, const QByteArray &blob,
                bool crossPlatform)
{
    if (picture.isEmpty() && blob.isEmpty())
        return;
    // The stored bytes are decoded again and compared with the current picture. If they agree, the
    // original bytes are reused, which avoids re-encoding. A blob that decodes to nothing also
    // agrees with an empty picture and is therefore preserved. Only a changed picture is encoded,
    // in the form that the file's flavour needs.
    const QByteArray data = delphi::pictureFromPropData(blob) == picture ? blob
                            : crossPlatform                              ? delphi::bitmapToPropData(picture)
                                                                         : delphi::pictureToPropData(picture);
    a.set(name, QString::fromLatin1(data.toHex().toUpper()));
}

// Builds the element for an object, the counterpart of readObject. The class name from the file is
// preferred, since kind Other covers classes that could not be told apart by kind alone; an object
// without one gets the name for its kind.
XmlElement objectElement(const ReportObject &o, bool crossPlatform)
{
    XmlElement el;
    el.name = o.className.isEmpty() ? objectClassName(o.kind) : o.className;
    PropertyList &a = el.attributes;
    a.set(u"Name"_s, o.name);
    a.set(u"Left"_s, numberText(o.rect.x()));
    a.set(u"Top"_s, numberText(o.rect.y()));
    a.set(u"Width"_s, numberText(o.rect.width()));
    a.set(u"Height"_s, numberText(o.rect.height()));
    // These kinds get their font and Text attributes even when they hold defaults. The remaining
    // kinds get Text only when there is some, and a font only if they are Rich or it differs from
    // the default.
    const bool textual = o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo || o.kind == ObjectKind::Barcode ||
                         o.kind == ObjectKind::Other;
    setIf(a, u"DataField"_s, o.dataField, !o.dataField.isEmpty());
    setIf(a, u"DataSet"_s, o.dataSet, !o.dataSet.isEmpty());
    setIf(a, u"DataSetName"_s, o.dataSetName, !o.dataSetName.isEmpty());
    if (o.displayFormat.isSet()) {
        a.set(u"DisplayFormat.FormatStr"_s, o.displayFormat.formatStr);
        a.set(u"DisplayFormat.Kind"_s, enumText(FormatKinds, o.displayFormat.kind));
    }
    if (textual || o.kind == ObjectKind::Rich || o.font != Font()) {
        a.set(u"Font.Charset"_s, QString::number(o.font.charset));
        a.set(u"Font.Color"_s, QString::number(o.font.color));
        a.set(u"Font.Height"_s, QString::number(o.font.height));
        a.set(u"Font.Name"_s, o.font.name);
        a.set(u"Font.Style"_s, QString::number(o.font.style));
    }
    a.set(u"Frame.Color"_s, QString::number(o.frame.color));
    // Values equal to the model's default are left out from here on. Each condition must therefore
    // match both the default in Layout.h and the one used by readObject: gapX of 2 is omitted and
    // comes back as 2, while 3 is written.
    setIf(a, u"Frame.Style"_s, enumText(LineStyles, o.frame.style), o.frame.style != LineStyle::Solid);
    a.set(u"Frame.Typ"_s, QString::number(o.frame.sides));
    setIf(a, u"Frame.Width"_s, numberText(o.frame.width), o.frame.width != 1);
    for (int i = 0; i < 4; ++i) {
        const FrameLine &l = o.frame.lines[i];
        // Plain tests instead of setIf, because its argument would dereference an empty optional
        // before the condition could stop it.
        if (l.color)
            a.set(FrameLineNames[i] + u".Color"_s, QString::number(*l.color));
        if (l.style)
            a.set(FrameLineNames[i] + u".Style"_s, enumText(LineStyles, *l.style));
        if (l.width)
            a.set(FrameLineNames[i] + u".Width"_s, numberText(*l.width));
    }
    setIf(a, u"Fill.BackColor"_s, QString::number(o.fillColor), o.fillColor != ColorNone);
    setIf(a, u"HAlign"_s, enumText(HAligns, o.hAlign), o.hAlign != HAlign::Left);
    setIf(a, u"VAlign"_s, enumText(VAligns, o.vAlign), o.vAlign != VAlign::Top);
    setIf(a, u"WordWrap"_s, u"False"_s, !o.wordWrap);
    setIf(a, u"Visible"_s, u"False"_s, !o.visible);
    setIf(a, u"AllowHTMLTags"_s, u"True"_s, o.allowHtml);
    setIf(a, u"StretchMode"_s, enumText(StretchModes, o.stretchMode), o.stretchMode != StretchMode::DontStretch);
    setIf(a, u"Align"_s, enumText(BandAligns, o.align), o.align != BandAlign::None);
    setIf(a, u"GapX"_s, numberText(o.gapX), o.gapX != 2);
    setIf(a, u"GapY"_s, numberText(o.gapY), o.gapY != 1);
    setPicture(a, u"Picture.PropData"_s, o.picture, o.pictureBlob, crossPlatform);
    // The same rule as in setPicture: the stored bytes are reused while they still decode to the
    // current document, and are encoded anew only after a change.
    if (o.kind == ObjectKind::Rich && (!o.rtf.isEmpty() || !o.rtfBlob.isEmpty())) {
        const QByteArray blob =
            delphi::richTextFromPropData(o.rtfBlob) == o.rtf ? o.rtfBlob : delphi::richTextToPropData(o.rtf);
        a.set(u"PropData"_s, QString::fromLatin1(blob.toHex().toUpper()));
    }
    appendAll(a, o.properties);
    if (textual || o.properties.contains(u"Text"_s) || !o.text.isEmpty())
        a.set(u"Text"_s, o.text);
    el.children = o.children;
    return el;
}

// Builds the element for a band and its objects, the counterpart of readBand.
XmlElement bandElement(const Band &b, bool crossPlatform)
{
    XmlElement el;
    el.name = b.className.isEmpty() ? bandClassName(b.kind) : b.className;
    PropertyList &a = el.attributes;
    a.set(u"Name"_s, b.name);
    a.set(u"Height"_s, numberText(b.height));
    a.set(u"Left"_s, numberText(b.left));
    a.set(u"Top"_s, numberText(b.top));
    a.set(u"Width"_s, numberText(b.width));
    setIf(a, u"Child"_s, b.childName, !b.childName.isEmpty());
    // A group header gets its Condition even when it is empty; other bands get one only when it is
    // set.
    setIf(a, u"Condition"_s, b.condition, !b.condition.isEmpty() || b.kind == BandKind::GroupHeader);
    setIf(a, u"DataSet"_s, b.dataSet, !b.dataSet.isEmpty());
    setIf(a, u"DataSetName"_s, b.dataSetName, !b.dataSetName.isEmpty());
    setIf(a, u"StartNewPage"_s, u"True"_s, b.startNewPage);
    setIf(a, u"Stretched"_s, u"True"_s, b.stretched);
    setIf(a, u"Visible"_s, u"False"_s, !b.visible);
    appendAll(a, b.properties);
    for (const ReportObject &o : b.objects)
        el.children.push_back(objectElement(o, crossPlatform));
    for (const XmlElement &c : b.children)
        el.children.push_back(c);
    return el;
}

// Builds the element for a page, the counterpart of readPage. Raw children come first, then the
// bands, then the objects placed on the page itself; each group keeps its own order.
XmlElement pageElement(const Page &p, bool crossPlatform)
{
    XmlElement el;
    el.name = u"TfrxReportPage"_s;
    PropertyList &a = el.attributes;
    a.set(u"Name"_s, p.name);
    setIf(a, u"Orientation"_s, u"poLandscape"_s, p.landscape);
    // Paper size and margins are written even at their defaults, so they do not depend on what a
    // reader assumes when they are missing.
    a.set(u"PaperWidth"_s, numberText(p.paperWidth));
    a.set(u"PaperHeight"_s, numberText(p.paperHeight));
    a.set(u"LeftMargin"_s, numberText(p.leftMargin));
    a.set(u"RightMargin"_s, numberText(p.rightMargin));
    a.set(u"TopMargin"_s, numberText(p.topMargin));
    a.set(u"BottomMargin"_s, numberText(p.bottomMargin));
    setPicture(a, u"BackPicture.PropData"_s, p.backPicture, p.backPictureBlob, crossPlatform);
    appendAll(a, p.properties);
    for (const XmlElement &c : p.children)
        el.children.push_back(c);
    for (const Band &b : p.bands)
        el.children.push_back(bandElement(b, crossPlatform));
    for (const ReportObject &o : p.objects)
        el.children.push_back(objectElement(o, crossPlatform));
    return el;
}

// Characters XML 1.0 cannot carry at all are left out; line breaks and tabs in
// attributes are written as references so that they survive reading.
void escapeInto(QString &out, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case u'"':
            out += u"&quot;"_s;
            break;
        case u'\r':
            out += u"&#13;"_s;
            break;
        case u'\n':
            out += u"&#10;"_s;
            break;
        case u'\t':
            out += u"&#9;"_s;
            break;
        default:
            // Text edited in memory has not passed the cleaning done on reading, so the same
            // characters are filtered again. The break leaves the switch and not the loop, so only
            // this character is skipped.
            if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                break;
            if (c.isHighSurrogate()) {
                if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                    out += c;
                    out += text.at(++i);
                }
                break;
            }
            if (c.isLowSurrogate())
                break;
            out += c;
        }
    }
}

// Writes one element per line, indented two spaces per level, with a self-closing tag when there
// are no children. Names go out unescaped, so sanitizeNames must have run on the tree first.
void writeElement(QString &out, const XmlElement &el, int indent)
{
    out += QString(indent * 2, u' ');
    out += u'<';
    out += el.name;
    for (const Attribute &a : el.attributes.items()) {
        out += u' ';
        out += a.name;
        out += u"=\""_s;
        escapeInto(out, a.value);
        out += u'"';
    }
    if (el.children.empty()) {
        out += u"/>\n"_s;
        return;
    }
    out += u">\n"_s;
    for (const XmlElement &c : el.children)
        writeElement(out, c, indent + 1);
    out += QString(indent * 2, u' ');
    out += u"</"_s;
    out += el.name;
    out += u">\n"_s;
}

// Refuses names that would break the tag they are written into. It is looser than the XML grammar:
// letters outside ASCII and a prefix with a colon pass. "Frame.Typ" is accepted, "1x" and "a b"
// are not.
bool isXmlName(const QString &name)
{
    if (name.isEmpty() || name.at(0).isDigit() || name.at(0) == u'-' || name.at(0) == u'.')
        return false;
    for (QChar c : name)
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'<' || c == u'>' || c == u'&' || c == u'"' || c == u'\'' || c == u'=' ||
            c == u'/' || c == u'?' || c == u'!' || c.unicode() < 0x20 || c.isSurrogate())
            return false;
    return true;
}

// Element and attribute names come from files we read, so they are names already;
// a designer could still put anything in, and that must not break the file.
void sanitizeNames(XmlElement &el, int depth = 0)
{
    // A bad element name is replaced so that its attributes and children survive, while an
    // attribute with a bad name is dropped together with its value.
    if (!isXmlName(el.name))
        el.name = u"Unknown"_s;
    PropertyList clean;
    for (const Attribute &a : el.attributes.items())
        if (isXmlName(a.name))
            clean.set(a.name, a.value);
    el.attributes = clean;
    // Cutting the children at the limit bounds the recursion of writeElement, since a tree built
    // in memory has not passed the depth check of parseTree.
    if (depth < MaxElementDepth)
        for (XmlElement &c : el.children)
            sanitizeNames(c, depth + 1);
    else
        el.children.clear();
}

} // namespace

double parseNumber(const QString &text, double fallback)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

// Drops the fraction toward zero, so "-7,9" gives -7. The clamp comes before the cast because
// converting a double outside the range of int is undefined; "3000000000" gives 2147483647.
int parseInt(const QString &text, int fallback)
{
    const double d = parseNumber(text, fallback);
    return int(qBound(-2147483648.0, std::trunc(d), 2147483647.0));
}

// Writes the shortest decimal text that reads back as the same double, without an exponent and
// with a decimal comma: 18.5 becomes "18,5". A value that is not finite is written as 0, and
// negative zero loses its sign.
QString numberText(double value)
{
    if (!std::isfinite(value))
        value = 0;
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (s == u"-0"_s)
        s = u"0"_s;
    s.replace(u'.', u',');
    return s;
}

// Chooses the decoder in order of certainty: a byte order mark other than UTF-8, then a declared
// encoding that Qt can decode, then the lenient UTF-8 decoder. The last also takes files that
// declare UTF-8 or an unknown encoding, so stray single-byte characters in them still give text.
QString decodeLayoutText(const QByteArray &data)
{
    if (auto bom = QStringConverter::encodingForData(data); bom && *bom != QStringConverter::Utf8) {
        QStringDecoder dec(*bom);
        return dec(data);
    }
    const QString declared = declaredEncoding(data);
    if (!declared.isEmpty() && declared.compare(u"utf-8"_s, Qt::CaseInsensitive) != 0 &&
        declared.compare(u"utf8"_s, Qt::CaseInsensitive) != 0) {
        QStringDecoder dec(declared.toLatin1().constData());
        if (dec.isValid())
            return dec(data);
    }
    return decodeUtf8Lenient(data);
}

// Fills the layout from the bytes of a file. The layout is cleared at the start and again on
// failure, so the caller gets either a complete layout or an empty one. The reason may be null; it
// is set only on failure.
bool readLayout(const QByteArray &data, Layout *layout, QString *reason)
{
    layout->clear();
    QString why;
    XmlElement root;
    const bool parsed = parseTree(withoutInvalidCharacters(decodeLayoutText(data)), &root, &why);
    // Has to happen between parsing and building, so that the model holds a single colour form.
    // The flavour is read from the root's attributes because the layout has no properties yet.
    if (parsed && isCrossPlatform(root.attributes))
        convertColours(root, [](int argb) { return fromArgb(unsigned(argb)); });
    if (!parsed || !buildLayout(root, layout, &why)) {
        layout->clear();
        if (reason)
            *reason = why;
        return false;
    }
    return true;
}

// Loads a layout from a path. The error may be null; it is cleared on success, and on failure it
// names the file without its folder.
bool loadLayoutFile(const QString &path, Layout *layout, QString *error)
{
    layout->clear();
    const QFileInfo info(path);
    // A file that does not exist counts as success with an empty layout, so callers must test
    // isEmpty() to tell it from a loaded one.
    if (!info.exists()) {
        if (error)
            error->clear();
        return true;
    }
    const QString fileName = info.fileName();
    QFile f(path);
    if (info.isDir() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"'%1' rapor şablonu okunamadı: dosya açılamıyor."_s.arg(fileName);
        return false;
    }
    QString reason;
    if (!readLayout(f.readAll(), layout, &reason)) {
        if (error)
            *error = u"'%1' rapor şablonu okunamadı: %2"_s.arg(fileName, reason);
        return false;
    }
    if (error)
        error->clear();
    return true;
}

// Builds the whole tree first and turns it into UTF-8 text last. The layout itself is not changed,
// since colours and names are adjusted on the tree.
QByteArray writeLayout(const Layout &layout)
{
    XmlElement root;
    root.name = u"TfrxReport"_s;
    PropertyList &a = root.attributes;
    appendAll(a, layout.properties);
    a.set(u"ScriptText.Text"_s, layout.script);
    if (!layout.datasets.empty()) {
        XmlElement list;
        list.name = u"Datasets"_s;
        for (const DatasetRef &d : layout.datasets) {
            XmlElement item;
            item.name = u"item"_s;
            item.attributes.set(u"DataSet"_s, d.dataSet);
            item.attributes.set(u"DataSetName"_s, d.dataSetName);
            list.children.push_back(item);
        }
        root.children.push_back(list);
    }
    if (!layout.variables.empty()) {
        XmlElement list;
        list.name = u"Variables"_s;
        for (const Variable &v : layout.variables) {
            XmlElement item;
            item.name = u"item"_s;
            item.attributes.set(u"Name"_s, v.name);
            // A variable read without a Value attribute is written without one, so a category
            // heading does not gain an empty value.
            if (v.hasValue)
                item.attributes.set(u"Value"_s, v.value);
            list.children.push_back(item);
        }
        root.children.push_back(list);
    }
    for (const XmlElement &c : layout.children)
        root.children.push_back(c);
    for (const Page &p : layout.pages)
        root.children.push_back(pageElement(p, layout.isCrossPlatform()));
    // Done once on the finished tree, so that colours from model fields, leftover attributes and
    // raw elements are all converted, and each only once. ColorNone becomes 0 here and turns back
    // into ColorNone on reading.
    if (layout.isCrossPlatform())
        convertColours(root, [](int color) { return int(toRgba(color)); });
    sanitizeNames(root);

    QString out = u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"_s;
    writeElement(out, root, 0);
    return out.toUtf8();
}

// Saves through QSaveFile, which writes to a temporary file and replaces the target only in
// commit(). If opening, writing or committing fails, the previous file stays as it was.
bool saveLayoutFile(const Layout &layout, const QString &path, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(writeLayout(layout)) < 0 || !f.commit()) {
        if (error)
            *error = u"'%1' rapor şablonu kaydedilemedi: %2"_s.arg(QFileInfo(path).fileName(), f.errorString());
        return false;
    }
    if (error)
        error->clear();
    return true;
}

} // namespace kv::report
