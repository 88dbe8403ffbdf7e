/*
 * Paints the items of a prepared page and measures their text, and turns HTML-tagged memo text
 * into plain text with format runs. Measuring (textHeight, textNaturalWidth) and painting
 * (paintItem) both go through layoutLines, with the same fonts and the same shared 96 dpi device,
 * so a height measured earlier matches what is painted later. The runs from parseHtmlText become
 * QTextLayout format ranges in formats(), and their offsets count characters of the block's text.
 * Colours come in two forms: values from the file pass through toRgba first, while fills and run
 * colours are already 0xAARRGGBB; in both, 0 means no colour of its own.
 */
#include "report/PreparedPage.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv::report {

namespace {

// Expects 0xAARRGGBB, not a colour as the file stores it. fromRgba keeps the alpha byte, which the
// plain QColor constructor for such a value would ignore.
QColor color(unsigned rgba)
{
    return QColor::fromRgba(rgba);
}

Qt::PenStyle penStyle(LineStyle s)
{
    switch (s) {
    case LineStyle::Dash:
        return Qt::DashLine;
    case LineStyle::Dot:
        return Qt::DotLine;
    case LineStyle::DashDot:
        return Qt::DashDotLine;
    case LineStyle::DashDotDot:
        return Qt::DashDotDotLine;
    // Double ends up here too: drawLine makes its two strokes itself, and a Shape with a Double
    // frame gets one solid outline.
    default:
        return Qt::SolidLine;
    }
}

QPen pen(int fileColor, double width, LineStyle style)
{
    QPen p(color(toRgba(fileColor)));
    // A pen of width 0 is cosmetic in Qt, one device pixel at any scale, so a missing width
    // becomes 1 layout unit, which grows with the resolution.
    p.setWidthF(width > 0 ? width : 1);
    p.setStyle(penStyle(style));
    // Flat caps end exactly at the end points, so frame sides do not stick out past the item's
    // corners.
    p.setCapStyle(Qt::FlatCap);
    return p;
}

void drawLine(QPainter *painter, QPointF a, QPointF b, int fileColor, double width, LineStyle style)
{
    // Colour 0 after conversion means no line at all.
    if (toRgba(fileColor) == 0)
        return;
    if (style == LineStyle::Double) {
        // Two thin lines, the width apart.
        const QPointF d = b - a;
        const double len = std::hypot(d.x(), d.y());
        // A line without length has no direction, and the division below would fail.
        if (len <= 0)
            return;
        // The line's normal, scaled to the width. For a line from (0,0) to (10,0) with width 2, n
        // is (0,2): the strokes run at y = -2 and y = 2, each 1 wide.
        const QPointF n(-d.y() / len * width, d.x() / len * width);
        const QPen p = pen(fileColor, qMax(0.5, width / 2), LineStyle::Solid);
        painter->setPen(p);
        painter->drawLine(a - n, b - n);
        painter->drawLine(a + n, b + n);
        return;
    }
    painter->setPen(pen(fileColor, width, style));
    painter->drawLine(a, b);
}

// Draws the sides whose flag is set, each as a line of its own, since colour, width and style may
// differ per side. The index i means the same side in SideFlag, in corners and in the frame's
// lineColor, lineWidth and lineStyle, so the order left, top, right, bottom must stay the same in
// all of them.
void drawFrame(QPainter *painter, const QRectF &r, const Frame &f)
{
    static constexpr int SideFlag[4] = {Frame::Left, Frame::Top, Frame::Right, Frame::Bottom};
    const QPointF corners[4][2] = {{r.topLeft(), r.bottomLeft()},
                                   {r.topLeft(), r.topRight()},
                                   {r.topRight(), r.bottomRight()},
                                   {r.bottomLeft(), r.bottomRight()}};
    for (int i = 0; i < 4; ++i)
        if (f.sides & SideFlag[i])
            drawLine(painter, corners[i][0], corners[i][1], f.lineColor(i), f.lineWidth(i), f.lineStyle(i));
}

// Horizontal alignment and wrapping only; the vertical alignment is applied in paintItem, once the
// height is known. With wrapping on, a word too long for the line is broken inside rather than
// left to run over.
QTextOption textOption(const TextBlock &b)
{
    QTextOption opt;
    Qt::Alignment a = Qt::AlignLeft;
    switch (b.hAlign) {
    case HAlign::Right:
        a = Qt::AlignRight;
        break;
    case HAlign::Center:
        a = Qt::AlignHCenter;
        break;
    case HAlign::Block:
        a = Qt::AlignJustify;
        break;
    case HAlign::Left:
        break;
    }
    opt.setAlignment(a);
    opt.setWrapMode(b.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return opt;
}

// A run can only add to the block's font: a flag that is not set leaves the font's own bold or
// italic as it is. Without a colour the run is drawn with the painter's pen, which paintItem sets
// to the text's colour.
QList<QTextLayout::FormatRange> formats(const TextBlock &b)
{
    QList<QTextLayout::FormatRange> out;
    for (const TextRun &r : b.runs) {
        QTextLayout::FormatRange f;
        f.start = r.start;
        f.length = r.length;
        if (r.style & Font::Bold)
            f.format.setFontWeight(QFont::Bold);
        if (r.style & Font::Italic)
            f.format.setFontItalic(true);
        if (r.style & Font::Underline)
            f.format.setFontUnderline(true);
        if (r.style & Font::StrikeOut)
            f.format.setFontStrikeOut(true);
        if (r.color)
            f.format.setForeground(color(r.color));
        if (r.script == 1)
            f.format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        else if (r.script == 2)
            f.format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        out << f;
    }
    return out;
}

// Lays the text out from y = 0 in the given width; returns the height used.
double layoutLines(QTextLayout &layout, const TextBlock &b, double width)
{
    QString text = b.text;
    // QTextLayout breaks lines at the line separator, not at '\n'. One character replaces one
    // character, so the offsets of the runs stay right.
    text.replace(u'\n', QChar::LineSeparator);
    layout.setText(text);
    layout.setFont(qtFont(b.font));
    layout.setTextOption(textOption(b));
    layout.setFormats(formats(b));
    // Keeps the layout data after endLayout, as the callers go on to draw the lines or read their
    // widths.
    layout.setCacheEnabled(true);
    double y = 0;
    int lines = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Gaps wider than the item can make the width zero or negative; at least 1 unit is used
        // then.
        line.setLineWidth(qMax(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height() + b.lineSpacing;
        // A text that runs away (a huge field in a narrow memo) is cut, not laid out forever.
        if (++lines > 5000)
            break;
    }
    layout.endLayout();
    // The spacing stands between lines, not after the last: three lines of height 15 with spacing
    // 2 bring y to 51, and 49 is returned.
    return lines > 0 ? y - b.lineSpacing : 0;
}

} // namespace

// One image shared by all layouts and owned here; callers must not delete it. Only its resolution
// matters, nothing is painted on it.
QPaintDevice *layoutDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 3780 dots per metre × 0.0254 = 96.01 dots per inch.
        img.setDotsPerMeterX(3780); // 96 dpi
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return &device;
}

QFont qtFont(const Font &font)
{
    QFont f(font.name.isEmpty() ? u"Arial"_s : font.name);
    // Layout units are pixels at 96 dpi, so 16 px become 12 pt, which the layout device turns back
    // into 16 px. Points are used because Qt takes pixel sizes as whole numbers only.
    f.setPointSizeF(qBound(1.0, font.pixelSize(), 2000.0) * 72.0 / 96.0);
    f.setBold(font.style & Font::Bold);
    f.setItalic(font.style & Font::Italic);
    f.setUnderline(font.style & Font::Underline);
    f.setStrikeOut(font.style & Font::StrikeOut);
    // Hinting would fit glyph widths to one resolution's pixel grid, and lines could then come out
    // wider or narrower than measured.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

double textHeight(const TextBlock &block, double width)
{
    // Qt would still give an empty text one line of the font's height; here it takes no room.
    if (block.text.isEmpty())
        return 0;
    QTextLayout layout(QString(), QFont(), layoutDevice());
    return layoutLines(layout, block, width);
}

// Width of the widest line when only the text's own line breaks count: the block is copied to
// switch wrapping off and laid out in a width that is practically unlimited. The gaps are not
// included, as in textHeight.
double textNaturalWidth(const TextBlock &block)
{
    if (block.text.isEmpty())
        return 0;
    TextBlock b = block;
    b.wordWrap = false;
    QTextLayout layout(QString(), QFont(), layoutDevice());
    layoutLines(layout, b, 1e6);
    double w = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        w = qMax(w, layout.lineAt(i).naturalTextWidth());
    return w;
}

// Paints one item in layout units; scaling to the output is up to the painter's transform. Pen,
// brush, clip, hints and translation set for an item are undone by the final restore, so items do
// not affect one another.
void paintItem(QPainter *painter, const PreparedItem &item)
{
    painter->save();
    switch (item.kind) {
    case PreparedItem::Box:
        // The fill goes first so that the frame lies on top of it.
        if (item.fill)
            painter->fillRect(item.rect, color(item.fill));
        drawFrame(painter, item.rect, item.frame);
        break;
    case PreparedItem::Line:
        drawLine(painter, item.p1, item.p2, item.frame.color, item.frame.width, item.frame.style);
        break;
    case PreparedItem::Shape: {
        // A rect with negative width or height is turned the right way round, as the corner radius
        // and the corner points below rely on it.
        const QRectF r = item.rect.normalized();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(item.fill ? QBrush(color(item.fill)) : QBrush(Qt::NoBrush));
        if (toRgba(item.frame.color))
            painter->setPen(pen(item.frame.color, item.frame.width, item.frame.style));
        else
            painter->setPen(Qt::NoPen);
        switch (item.shape) {
        case 1:
            // The corner radius is an eighth of the shorter side: 5 for a shape of 80 by 40.
            painter->drawRoundedRect(r, qMin(r.width(), r.height()) / 8, qMin(r.width(), r.height()) / 8);
            break;
        case 2:
            painter->drawEllipse(r);
            break;
        case 3:
            painter->drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
            break;
        case 4:
            painter->drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                            QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
            break;
        case 5:
            painter->drawLine(r.bottomLeft(), r.topRight());
            break;
        case 6:
            painter->drawLine(r.topLeft(), r.bottomRight());
            break;
        default:
            painter->drawRect(r);
        }
        break;
    }
    case PreparedItem::Text: {
        const TextBlock &b = item.text;
        const QRectF content = item.rect.adjusted(b.gapX, b.gapY, -b.gapX, -b.gapY);
        QTextLayout layout(QString(), QFont(), layoutDevice());
        const double h = layoutLines(layout, b, content.width());
        double y = content.top();
        // With a content height of 40 and a text of 30, centring moves the text down by 5. A text
        // taller than the content gives a negative shift, so centred text loses lines at both ends
        // and bottom-aligned text at the top.
        if (b.vAlign == VAlign::Center)
            y += (content.height() - h) / 2;
        else if (b.vAlign == VAlign::Bottom)
            y += content.height() - h;
        // Clips to the whole item, so text may run into the gaps but not beyond. Intersecting
        // keeps a clip the caller has already set.
        painter->setClipRect(item.rect, Qt::IntersectClip);
        // A text without a colour is painted opaque black.
        painter->setPen(color(toRgba(b.font.color) ? toRgba(b.font.color) : 0xFF000000u));
        layout.draw(painter, QPointF(content.left(), y));
        break;
    }
    case PreparedItem::Image:
        if (!item.image.isNull()) {
            painter->setClipRect(item.rect, Qt::IntersectClip);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(item.imageRect, item.image);
        }
        break;
    case PreparedItem::Rich:
        if (item.document) {
            // The clip is in page coordinates, so it has to be set before the translation moves
            // the origin to the document's top-left corner.
            painter->setClipRect(item.rect, Qt::IntersectClip);
            painter->translate(item.rect.left() + item.gapX, item.rect.top() + item.gapY);
            item.document->drawContents(painter, QRectF(0, 0, item.rect.width(), item.rect.height()));
        }
        break;
    }
    painter->restore();
}

// Scans the text once, collecting characters in pending until a known tag changes the format;
// append then writes them with the format on top of the stack. Unknown tags, unknown entities and
// a '<' without '>' stay in the text as they are. Both outputs are cleared first, so html must not
// be the same string as *text.
void parseHtmlText(const QString &html, QString *text, QList<TextRun> *runs)
{
    struct State
    {
        int style = 0;
        unsigned color = 0;
        int script = 0;
        QString tag;
    };
    // The bottom entry is the plain format and is never popped, so stack.back() is always valid.
    std::vector<State> stack{State{}};
    text->clear();
    runs->clear();
    const auto append = [&](const QString &s) {
        if (s.isEmpty())
            return;
        const State &st = stack.back();
        const int start = int(text->size());
        text->append(s);
        if (st.style || st.color || st.script) {
            if (!runs->isEmpty()) {
                TextRun &last = runs->last();
                // Joins stretches that touch and look the same: "<b>a</b><b>b</b>" gives one run
                // of length 2. Plain text gets no run.
                if (last.start + last.length == start && last.style == st.style && last.color == st.color &&
                    last.script == st.script) {
                    last.length += int(s.size());
                    return;
                }
            }
            runs->append({start, int(s.size()), st.style, st.color, st.script});
        }
    };
    static const QRegularExpression colorAttr(uR"re(color\s*=\s*["']?([#\w]+)["']?)re"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    qsizetype i = 0;
    QString pending;
    while (i < html.size()) {
        const QChar c = html.at(i);
        if (c == u'&') {
            const qsizetype semi = html.indexOf(u';', i);
            // The ';' must be near, so that a lone '&' does not pair with one far on in the text.
            if (semi > i && semi - i <= 8) {
                const QString ent = html.mid(i + 1, semi - i - 1).toLower();
                QString rep;
                if (ent == u"amp"_s)
                    rep = u"&"_s;
                else if (ent == u"lt"_s)
                    rep = u"<"_s;
                else if (ent == u"gt"_s)
                    rep = u">"_s;
                else if (ent == u"quot"_s)
                    rep = u"\""_s;
                else if (ent == u"nbsp"_s)
                    rep = QString(QChar(0xA0));
                if (!rep.isEmpty()) {
                    // The replacement is not scanned again: "&lt;b&gt;" gives the visible text
                    // "<b>", not a tag.
                    pending += rep;
                    i = semi + 1;
                    continue;
                }
            }
        }
        if (c == u'<') {
            const qsizetype close = html.indexOf(u'>', i);
            if (close > i) {
                const QString inner = html.mid(i + 1, close - i - 1).trimmed();
                const bool end = inner.startsWith(u'/');
                const QString name = (end ? inner.mid(1) : inner).section(u' ', 0, 0).toLower();
                static const QStringList known = {u"b"_s, u"i"_s, u"u"_s, u"s"_s, u"strike"_s, u"sub"_s,
                                                  u"sup"_s, u"font"_s, u"br"_s, u"br/"_s, u"nobr"_s};
                if (known.contains(name)) {
                    // Text before the tag must be written while its own format is still on the
                    // stack.
                    append(pending);
                    pending.clear();
                    if (name.startsWith(u"br"_s)) {
                        pending += u'\n';
                    } else if (end) {
                        // Close the innermost open tag of that name (and what is open inside it).
                        for (qsizetype k = qsizetype(stack.size()) - 1; k > 0; --k)
                            if (stack[size_t(k)].tag == name) {
                                // In "<b>x<i>y</b>z" the closing b drops the i as well, so z is
                                // plain. A closing tag that matches nothing open just disappears.
                                stack.resize(size_t(k));
                                break;
                            }
                    } else if (name != u"nobr"_s && stack.size() < 64) {
                        // The new format starts from the enclosing one, so nested tags add up. A
                        // font tag without a usable colour is pushed too, so that its closing tag
                        // finds it.
                        State st = stack.back();
                        st.tag = name;
                        if (name == u"b"_s)
                            st.style |= Font::Bold;
                        else if (name == u"i"_s)
                            st.style |= Font::Italic;
                        else if (name == u"u"_s)
                            st.style |= Font::Underline;
                        else if (name == u"s"_s || name == u"strike"_s)
                            st.style |= Font::StrikeOut;
                        else if (name == u"sub"_s)
                            st.script = 1;
                        else if (name == u"sup"_s)
                            st.script = 2;
                        else if (name == u"font"_s) {
                            const auto m = colorAttr.match(inner);
                            if (m.hasMatch()) {
                                QString spec = m.captured(1);
                                // Colour names may carry the prefix "cl": "clRed" is looked up as
                                // "Red". "#RRGGBB" goes through unchanged, and an unknown name
                                // keeps the enclosing colour.
                                if (spec.startsWith(u"cl"_s, Qt::CaseInsensitive))
                                    spec = spec.mid(2);
                                const QColor col = QColor::fromString(spec);
                                if (col.isValid())
                                    st.color = col.rgba();
                            }
                        }
                        stack.push_back(st);
                    }
                    i = close + 1;
                    continue;
                }
            }
        }
        pending += c;
        ++i;
    }
    // Text after the last tag has not been written yet.
    append(pending);
}

} // namespace kv::report
