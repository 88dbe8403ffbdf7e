/*
 * Translates between the values a layout file stores and the types of the layout model, and
 * answers lookups on that model. Colours are converted between the file's blue-green-red order and
 * RGB, and two constant tables map class names to band and object kinds in both directions.
 * PropertyList keeps attributes as an ordered list searched from the front, on which the typed
 * readers of a band rest. Lookups by band, variable or dataset name ignore case, whereas attribute
 * names must match exactly.
 */
#include "report/Layout.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace kv::report {

namespace {

// The Windows system colours layouts meet most (GetSysColor on a classic theme).
unsigned systemColor(int index)
{
    // Results are 0xRRGGBB without alpha; toRgba adds it. An index not listed becomes black.
    switch (index) {
    case 5:  // window
    case 14: // highlight text
        return 0xFFFFFF;
    case 13: // highlight
        return 0x0078D7;
    case 15: // button face
        return 0xF0F0F0;
    case 16: // button shadow
        return 0xA0A0A0;
    case 17: // grey text
        return 0x6D6D6D;
    case 20: // 3D highlight
        return 0xFFFFFF;
    case 24: // info background
        return 0xFFFFE1;
    default: // window text, button text, captions...
        return 0x000000;
    }
}

// The kind is held as an int so that one row type serves both BandKind and ObjectKind; the lookup
// functions cast it back.
struct ClassName
{
    const char16_t *name;
    int kind;
};

// Read both ways with the first match winning. A kind without a row here is written as "TfrxBand".
constexpr ClassName BandClasses[] = {
    {u"TfrxReportTitle", int(BandKind::ReportTitle)},
    {u"TfrxReportSummary", int(BandKind::ReportSummary)},
    {u"TfrxPageHeader", int(BandKind::PageHeader)},
    {u"TfrxPageFooter", int(BandKind::PageFooter)},
    {u"TfrxHeader", int(BandKind::Header)},
    {u"TfrxFooter", int(BandKind::Footer)},
    {u"TfrxMasterData", int(BandKind::MasterData)},
    {u"TfrxDetailData", int(BandKind::DetailData)},
    {u"TfrxSubdetailData", int(BandKind::SubdetailData)},
    {u"TfrxGroupHeader", int(BandKind::GroupHeader)},
    {u"TfrxGroupFooter", int(BandKind::GroupFooter)},
    {u"TfrxColumnHeader", int(BandKind::ColumnHeader)},
    {u"TfrxColumnFooter", int(BandKind::ColumnFooter)},
    {u"TfrxChild", int(BandKind::Child)},
    {u"TfrxOverlay", int(BandKind::Overlay)},
};

// Two class names share the Barcode kind. Their order matters, because objectClassName returns the
// first one.
constexpr ClassName ObjectClasses[] = {
    {u"TfrxMemoView", int(ObjectKind::Memo)},   {u"TfrxSysMemoView", int(ObjectKind::SysMemo)},
    {u"TfrxPictureView", int(ObjectKind::Picture)}, {u"TfrxLineView", int(ObjectKind::Line)},
    {u"TfrxShapeView", int(ObjectKind::Shape)}, {u"TfrxRichView", int(ObjectKind::Rich)},
    {u"TfrxBarCodeView", int(ObjectKind::Barcode)}, {u"TfrxBarcode2DView", int(ObjectKind::Barcode)},
};

} // namespace

// Gives 0xAARRGGBB with alpha either 0 or FF, so "no colour" (0) stays distinct from black
// (0xFF000000).
unsigned toRgba(int fileColor)
{
    const unsigned c = static_cast<unsigned>(fileColor);
    if (fileColor == ColorNone || c == 0x20000000u)
        return 0;
    unsigned rgb;
    // A top byte of FF or 80 marks a system colour whose index is in the low byte: 0x80000005 is
    // index 5 and gives 0xFFFFFFFF.
    if ((c & 0xFF000000u) == 0xFF000000u || (c & 0xFF000000u) == 0x80000000u) {
        rgb = systemColor(int(c & 0xFFu));
    } else {
        const unsigned bgr = c & 0xFFFFFFu;
        // Red sits in the lowest byte of the file value, so the outer bytes change places:
        // 0x0000FF becomes 0xFF0000.
        rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    }
    return 0xFF000000u | rgb;
}

// Reverses the byte swap of toRgba, 0xFF8000 becoming 0x0080FF. Anything above the low 24 bits is
// ignored.
int fromRgb(unsigned rgb)
{
    const unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return int(r | (g << 8) | (b << 16));
}

// Only a fully transparent colour becomes ColorNone. Partial transparency is dropped and the
// colour is stored as opaque.
int fromArgb(unsigned argb)
{
    return (argb >> 24) == 0 ? ColorNone : fromRgb(argb & 0xFFFFFFu);
}

bool isCrossPlatform(const PropertyList &reportAttributes)
{
    // The attribute may stand alone or behind a dotted prefix. Its name must match in case, its
    // value need not.
    for (const Attribute &a : reportAttributes.items())
        if ((a.name == u"IsFMXReport"_s || a.name.endsWith(u".IsFMXReport"_s)) &&
            a.value.compare(u"True"_s, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool PropertyList::contains(const QString &name) const
{
    for (const Attribute &a : m_items)
        if (a.name == name)
            return true;
    return false;
}

// The fallback is for a missing attribute only; one that is present but empty returns its empty
// text.
QString PropertyList::value(const QString &name, const QString &fallback) const
{
    for (const Attribute &a : m_items)
        if (a.name == name)
            return a.value;
    return fallback;
}

// Overwrites in place so that an existing attribute keeps its position; a new one goes to the end.
void PropertyList::set(const QString &name, const QString &value)
{
    for (Attribute &a : m_items)
        if (a.name == name) {
            a.value = value;
            return;
        }
    m_items.append({name, value});
}

// Removes every entry of that name, whereas take removes just the first.
void PropertyList::remove(const QString &name)
{
    m_items.removeIf([&](const Attribute &a) { return a.name == name; });
}

// Reads and removes in one step. nullopt means the attribute was absent, which an empty string
// could not express.
std::optional<QString> PropertyList::take(const QString &name)
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).name == name)
            return m_items.takeAt(i).value;
    return std::nullopt;
}

// Missing and empty both give the fallback. Any other text than "True" is false, "1" included.
bool Band::boolProperty(const QString &name, bool fallback) const
{
    const QString v = properties.value(name);
    if (v.isEmpty())
        return fallback;
    return v.compare(u"True"_s, Qt::CaseInsensitive) == 0;
}

// Nesting depth of the data bands; 0 tells that the band is not one of the three.
int Band::dataLevel() const
{
    switch (kind) {
    case BandKind::MasterData:
        return 1;
    case BandKind::DetailData:
        return 2;
    case BandKind::SubdetailData:
        return 3;
    default:
        return 0;
    }
}

// Returns the first match as a pointer into this page's own list, so do not keep it across changes
// to `bands`.
const Band *Page::band(const QString &name) const
{
    for (const Band &b : bands)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const Variable *Layout::variable(const QString &name) const
{
    const QString wanted = name.trimmed();
    // Category rows live in the same list and are skipped, so one with the same name cannot hide a
    // variable.
    for (const Variable &v : variables)
        if (!v.isCategory() && v.name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

// Declared datasets come first, then those met on each page: a band, its objects, and after all
// bands the objects placed directly on the page. Names differing only in case count once, in the
// spelling met first.
QStringList Layout::dataSetNames() const
{
    QStringList out;
    QSet<QString> seen;
    const auto add = [&](const QString &n) {
        if (!n.isEmpty() && !seen.contains(n.toCaseFolded())) {
            seen.insert(n.toCaseFolded());
            out << n;
        }
    };
    for (const DatasetRef &d : datasets)
        add(d.dataSetName);
    for (const Page &p : pages) {
        for (const Band &b : p.bands) {
            add(b.dataSetName);
            for (const ReportObject &o : b.objects)
                add(o.dataSetName);
        }
        for (const ReportObject &o : p.objects)
            add(o.dataSetName);
    }
    return out;
}

QString bandClassName(BandKind kind)
{
    for (const ClassName &c : BandClasses)
        if (c.kind == int(kind))
            return QString::fromUtf16(c.name);
    return u"TfrxBand"_s;
}

// The table must be searched first: "TfrxPageHeader" would also satisfy the suffix test below and
// lose its exact kind. nullopt means the class is not taken as a band at all.
std::optional<BandKind> bandKindForClass(const QString &className)
{
    for (const ClassName &c : BandClasses)
        if (className.compare(QString::fromUtf16(c.name), Qt::CaseInsensitive) == 0)
            return BandKind(c.kind);
    // Other bands of the format (data bands 4-6, cross bands...) are kept as they are.
    if (className.startsWith(u"Tfrx"_s, Qt::CaseInsensitive) &&
        (className.endsWith(u"Data"_s, Qt::CaseInsensitive) ||
         className.endsWith(u"Band"_s, Qt::CaseInsensitive) ||
         className.endsWith(u"Header"_s, Qt::CaseInsensitive) ||
         className.endsWith(u"Footer"_s, Qt::CaseInsensitive)))
        return BandKind::Other;
    return std::nullopt;
}

QString objectClassName(ObjectKind kind)
{
    for (const ClassName &c : ObjectClasses)
        if (c.kind == int(kind))
            return QString::fromUtf16(c.name);
    return u"TfrxView"_s;
}

// Same scheme as for bands. "TfrxView", the name objectClassName gives to kinds without a row,
// comes back as Other through the suffix test.
std::optional<ObjectKind> objectKindForClass(const QString &className)
{
    for (const ClassName &c : ObjectClasses)
        if (className.compare(QString::fromUtf16(c.name), Qt::CaseInsensitive) == 0)
            return ObjectKind(c.kind);
    if (className.startsWith(u"Tfrx"_s, Qt::CaseInsensitive) && className.endsWith(u"View"_s, Qt::CaseInsensitive))
        return ObjectKind::Other;
    return std::nullopt;
}

} // namespace kv::report
