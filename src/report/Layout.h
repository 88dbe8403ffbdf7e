#pragma once

// The report layout held in memory: the model that the loader fills, the saver
// writes, the renderer reads and the designer edits. Geometry is in layout units
// (pixels at 96 dpi, 1 cm = 37.7953 units) as the files store it; paper and
// margins are in millimetres.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kv::report {

constexpr double UnitsPerMm = 96.0 / 25.4;
constexpr double UnitsPerCm = 96.0 / 2.54;

// Colours as the files store them (Windows COLORREF order 0x00BBGGRR, with system
// colours as 0xFF0000nn); see toRgba() for the conversion. The cross-platform flavour
// (Layout::isCrossPlatform()) stores 0xAARRGGBB instead: the model holds the first
// form, and reading and writing convert.
constexpr int ColorNone = 0x1FFFFFFF;
constexpr int ColorBlack = 0;
constexpr int ColorWhite = 0xFFFFFF;
// 0xAARRGGBB for QColor::fromRgba; 0 (fully transparent) for ColorNone and clDefault.
unsigned toRgba(int fileColor);
int fromRgb(unsigned rgb); // 0xRRGGBB -> file colour
int fromArgb(unsigned argb); // cross-platform 0xAARRGGBB -> file colour; alpha 0 is ColorNone

// One attribute of an element, kept as written.
struct Attribute
{
    QString name;
    QString value;
    bool operator==(const Attribute &) const = default;
};

// Attributes in their file order; the keeper of everything the model does not interpret.
class PropertyList
{
public:
    bool contains(const QString &name) const;
    QString value(const QString &name, const QString &fallback = {}) const;
    void set(const QString &name, const QString &value);
    void remove(const QString &name);
    // Removes and returns the value, or nullopt when absent.
    std::optional<QString> take(const QString &name);
    const QList<Attribute> &items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }
    bool operator==(const PropertyList &) const = default;

private:
    QList<Attribute> m_items;
};

// An element kept as it was read (elements the model does not know, Formats lists...).
struct XmlElement
{
    QString name;
    PropertyList attributes;
    std::vector<XmlElement> children;
    bool operator==(const XmlElement &) const = default;
};

struct Font
{
    enum Style { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    QString name = QStringLiteral("Arial");
    int height = -13; // Windows LOGFONT height: negative = character height in pixels
    int style = 0;    // Style flags
    int color = ColorBlack;
    int charset = 1;
    double pixelSize() const { return height < 0 ? -height : (height > 0 ? height * 0.87 : 13.0); }
    bool operator==(const Font &) const = default;
};

enum class LineStyle { Solid, Dash, Dot, DashDot, DashDotDot, Double };

struct FrameLine
{
    std::optional<int> color;
    std::optional<LineStyle> style;
    std::optional<double> width;
    bool operator==(const FrameLine &) const = default;
};

struct Frame
{
    enum Side { Left = 1, Right = 2, Top = 4, Bottom = 8 };
    int sides = 0; // Side flags (the files' Frame.Typ)
    int color = ColorBlack;
    double width = 1;
    LineStyle style = LineStyle::Solid;
    FrameLine lines[4]; // Left, Top, Right, Bottom overrides
    bool operator==(const Frame &) const = default;

    // The line drawn on one side (index 0..3 = Left, Top, Right, Bottom), overrides applied.
    int lineColor(int i) const { return lines[i].color.value_or(color); }
    LineStyle lineStyle(int i) const { return lines[i].style.value_or(style); }
    double lineWidth(int i) const { return lines[i].width.value_or(width); }
};

struct DisplayFormat
{
    enum class Kind { Text, Numeric, DateTime, Boolean };
    Kind kind = Kind::Text;
    QString formatStr;
    bool isSet() const { return kind != Kind::Text || !formatStr.isEmpty(); }
    bool operator==(const DisplayFormat &) const = default;
};

enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };
enum class StretchMode { DontStretch, ActualHeight, MaxHeight };
enum class BandAlign { None, Left, Right, Center, Width, Bottom, Top, Client };

enum class ObjectKind { Memo, SysMemo, Picture, Line, Shape, Rich, Barcode, Other };

struct ReportObject
{
    ObjectKind kind = ObjectKind::Memo;
    QString className; // element name as written (TfrxMemoView, TfrxBarCodeView...)
    QString name;
    QRectF rect;       // Left, Top, Width, Height (a line's width or height may be negative)
    QString text;      // with "\r\n" line breaks as in the file
    QString dataSet;   // component name (DataSet)
    QString dataSetName;
    QString dataField;
    Font font;
    Frame frame;
    int fillColor = ColorNone;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool visible = true;
    bool allowHtml = false;
    StretchMode stretchMode = StretchMode::DontStretch;
    BandAlign align = BandAlign::None;
    double gapX = 2;
    double gapY = 1;
    DisplayFormat displayFormat;
    QByteArray picture;      // image file bytes (PNG, JPEG, BMP...) of an embedded picture
    QByteArray pictureBlob;  // the stored Picture.PropData as read, written back while picture is unchanged
    QByteArray rtf;          // rich text document
    QByteArray rtfBlob;      // the stored PropData of a rich object as read
    PropertyList properties; // every other attribute
    std::vector<XmlElement> children;

    QString property(const QString &name, const QString &fallback = {}) const
    {
        return properties.value(name, fallback);
    }
    bool operator==(const ReportObject &) const = default;
};

enum class BandKind {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    Header,
    Footer,
    MasterData,
    DetailData,
    SubdetailData,
    GroupHeader,
    GroupFooter,
    ColumnHeader,
    ColumnFooter,
    Child,
    Overlay,
    Other
};

struct Band
{
    BandKind kind = BandKind::MasterData;
    QString className;
    QString name;
    double top = 0; // design position: the order of bands on the page
    double height = 0;
    double left = 0;
    double width = 0;
    QString dataSet;
    QString dataSetName;
    QString condition; // group header
    QString childName; // the child band printed after this one
    bool stretched = false;
    bool startNewPage = false;
    bool visible = true;
    std::vector<ReportObject> objects;
    PropertyList properties;
    std::vector<XmlElement> children;

    QString property(const QString &name, const QString &fallback = {}) const
    {
        return properties.value(name, fallback);
    }
    bool boolProperty(const QString &name, bool fallback) const;
    // Data bands: master 1, detail 2, subdetail 3; others 0.
    int dataLevel() const;
    bool operator==(const Band &) const = default;
};

struct Page
{
    QString name;
    double paperWidth = 210; // mm, already in the page's orientation
    double paperHeight = 297;
    bool landscape = false;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;
    std::vector<Band> bands;
    std::vector<ReportObject> objects; // placed on the page itself, outside any band
    QByteArray backPicture;     // image file bytes of the picture behind the bands (BackPicture)
    QByteArray backPictureBlob; // its stored PropData as read, written back while it is unchanged
    PropertyList properties;
    std::vector<XmlElement> children;

    double bodyWidth() const { return (paperWidth - leftMargin - rightMargin) * UnitsPerMm; }
    const Band *band(const QString &name) const; // case-insensitive
    bool operator==(const Page &) const = default;
};

struct Variable
{
    QString name;  // a name with a leading space is a category heading
    QString value; // an expression ('text', 12, <ds."F">...)
    bool hasValue = true;
    bool isCategory() const { return name.startsWith(u' '); }
    bool operator==(const Variable &) const = default;
};

struct DatasetRef
{
    QString dataSet;     // component name in the file
    QString dataSetName; // the name expressions use
    bool operator==(const DatasetRef &) const = default;
};

// The report element's attributes say the file comes from the format's cross-platform
// edition (ReportOptions.IsFMXReport="True"): ARGB colours, pictures as PNG bitmaps.
bool isCrossPlatform(const PropertyList &reportAttributes);

struct Layout
{
    std::vector<Page> pages;
    std::vector<Variable> variables;
    std::vector<DatasetRef> datasets;
    QString script; // ScriptText.Text: kept, never run
    PropertyList properties;
    std::vector<XmlElement> children; // other elements under the root (data page, styles...)
    bool oldFlavour = false;          // read from the FR 3.x form with PropData blobs

    bool isEmpty() const { return pages.empty() && variables.empty() && properties.isEmpty(); }
    bool isCrossPlatform() const { return kv::report::isCrossPlatform(properties); }
    void clear() { *this = Layout(); }
    const Variable *variable(const QString &name) const; // case-insensitive
    // The dataset names the layout uses: its dataset list, bands and objects.
    QStringList dataSetNames() const;
    bool operator==(const Layout &) const = default;
};

QString bandClassName(BandKind kind);
std::optional<BandKind> bandKindForClass(const QString &className);
QString objectClassName(ObjectKind kind);
std::optional<ObjectKind> objectKindForClass(const QString &className);

} // namespace kv::report
