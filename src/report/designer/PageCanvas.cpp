/*
 * Draws the report page at the current zoom and turns mouse, keyboard and drop input into calls on
 * the document. Document positions are in sheet units and events in widget pixels; toSheet() and
 * toWidget() convert between them. A mouse press chooses a drag mode in m_drag, moves only repaint
 * a preview of the result, and the release writes that result to the document. The document's
 * signals then lead to the next repaint, so the canvas keeps no copy of the objects.
 */
#include "report/designer/PageCanvas.h"

#include "report/PreparedPage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv::report {

namespace {

constexpr double HandleSize = 6;  // pixels
constexpr double DragStart = 3;   // pixels the pointer moves before a press becomes a move
constexpr double EdgeGrip = 3;    // pixels around a band's bottom edge

// Bands that belong together, such as a group's header and footer, share a colour. A kind not
// listed is drawn grey.
QColor stripColor(BandKind k)
{
    switch (k) {
    case BandKind::ReportTitle:
    case BandKind::ReportSummary:
        return QColor(0xf6, 0xd8, 0xa8);
    case BandKind::PageHeader:
    case BandKind::PageFooter:
    case BandKind::ColumnHeader:
    case BandKind::ColumnFooter:
        return QColor(0xcf, 0xd8, 0xe6);
    case BandKind::MasterData:
    case BandKind::DetailData:
    case BandKind::SubdetailData:
        return QColor(0xc4, 0xe3, 0xc0);
    case BandKind::GroupHeader:
    case BandKind::GroupFooter:
        return QColor(0xdf, 0xcf, 0xea);
    case BandKind::Header:
    case BandKind::Footer:
        return QColor(0xc3, 0xdc, 0xf0);
    default:
        return QColor(0xdd, 0xdd, 0xdd);
    }
}

// The position in the list is the shape number passed to paintItem(), so the order must not
// change. Case is ignored: "skellipse" gives 2. An empty or unknown name is drawn as a rectangle.
int shapeIndex(const QString &shape)
{
    static const QStringList names = {u"skRectangle"_s, u"skRoundRectangle"_s, u"skEllipse"_s, u"skTriangle"_s,
                                      u"skDiamond"_s,   u"skDiagonal1"_s,      u"skDiagonal2"_s};
    for (int i = 0; i < names.size(); ++i)
        if (shape.compare(names[i], Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// What a placeholder box says: its kind and name, and where its content comes from.
QString placeholderText(const ReportObject &o)
{
    QString kind;
    switch (o.kind) {
    case ObjectKind::Picture:
        kind = u"Resim"_s;
        break;
    case ObjectKind::Rich:
        kind = u"Zengin Metin"_s;
        break;
    case ObjectKind::Barcode:
        kind = u"Barkod"_s;
        break;
    default:
        kind = o.className;
        break;
    }
    QString text = kind + u": "_s + o.name;
    if (!o.dataField.isEmpty())
        text += u'\n' + o.dataSetName + u'.' + o.dataField;
    else if (o.kind == ObjectKind::Barcode && !o.property(u"Expression"_s).isEmpty())
        text += u'\n' + o.property(u"Expression"_s);
    return text;
}

// The letters shrink with the box: a height of 40 gives the full 10, a height of 12 gives 5. The
// lower limit of 1 is needed because a font's pixel size must be above zero. Saving and restoring
// the painter keeps the clip from affecting what is drawn next.
void drawLabel(QPainter &p, const QRectF &r, const QString &text, const QColor &colour)
{
    QFont f(u"DejaVu Sans"_s);
    f.setPixelSize(qMax(1, int(qMin(10.0, r.height() * 0.45))));
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    p.restore();
}

} // namespace

// Data under this type is UTF-8 text holding the dataset name, a line feed and the field name,
// which is how dropEvent() takes it apart.
QString PageCanvas::fieldMimeType() { return u"application/x-kv-report-field"_s; }

PageCanvas::PageCanvas(DesignDocument *doc, QWidget *parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(u"PageCanvas"_s);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is down, and neither the hover
    // cursor nor the coordinates in the status line would follow the pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    // A changed layout can change the sheet size, so the widget is resized before it is repainted.
    // A changed selection needs only the repaint.
    connect(doc, &DesignDocument::layoutChanged, this, [this] {
        updateSize();
        update();
    });
    connect(doc, &DesignDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    updateSize();
}

// Limits the zoom to 0.2 to 8, so callers may pass any product of their steps. It emits no
// zoomChanged; a caller that has to inform others does that itself, as wheelEvent() does.
void PageCanvas::setZoom(double zoom)
{
    m_zoom = qBound(0.2, zoom, 8.0);
    updateSize();
    update();
}

// Rounds up so that a fraction of a pixel at the edge is not cut off: 992.1 becomes 993, plus the
// margin on both sides. The fixed size is what the surrounding scroll area scrolls over.
void PageCanvas::updateSize()
{
    const QSizeF s = m_doc->sheetSize() * m_zoom;
    setFixedSize(int(std::ceil(s.width())) + 2 * Margin, int(std::ceil(s.height())) + 2 * Margin);
}

// The exact inverse of toWidget(): the margin is in pixels, so it is removed before dividing by
// the zoom. paintEvent() sets up the same mapping on its painter, and the three have to stay in
// agreement.
QPointF PageCanvas::toSheet(const QPointF &w) const { return (w - QPointF(Margin, Margin)) / m_zoom; }

QPointF PageCanvas::toWidget(const QPointF &s) const { return s * m_zoom + QPointF(Margin, Margin); }

// With a grid of 4, 10.3 becomes 12, since 2.575 rounds to 3. The value passes unchanged when
// snapping is off or the grid is zero, which also avoids dividing by zero.
double PageCanvas::snap(double v) const { return m_snap && m_grid > 0 ? std::round(v / m_grid) * m_grid : v; }

// Handles are numbered clockwise from 0 at the top left to 7 at the middle of the left side.
// resizedRect(), handlesOf() and the cursor table in updateCursor() rely on this numbering. The
// result is in widget pixels.
QPointF PageCanvas::handlePos(const ObjectRef &ref, int handle) const
{
    const QRectF r(toWidget(m_doc->objectRect(ref).topLeft()), toWidget(m_doc->objectRect(ref).bottomRight()));
    switch (handle) {
    case 0:
        return r.topLeft();
    case 1:
        return QPointF(r.center().x(), r.top());
    case 2:
        return r.topRight();
    case 3:
        return QPointF(r.right(), r.center().y());
    case 4:
        return r.bottomRight();
    case 5:
        return QPointF(r.center().x(), r.bottom());
    case 6:
        return r.bottomLeft();
    default:
        return QPointF(r.left(), r.center().y());
    }
}

// The handles an object offers: a straight line only those at its two ends.
static QList<int> handlesOf(const ReportObject &o)
{
    if (o.kind == ObjectKind::Line && o.rect.height() == 0)
        return {3, 7};
    if (o.kind == ObjectKind::Line && o.rect.width() == 0)
        return {1, 5};
    return {0, 1, 2, 3, 4, 5, 6, 7};
}

// Returns the handle under a widget position, or -1. Only a single selected object has handles, as
// in paintSelection(). The target is one pixel larger on each side than the drawn square: a handle
// at (100, 50) is hit from 96 to 104 across and 46 to 54 down. Where targets overlap in a tiny
// object, the first one listed wins.
int PageCanvas::handleAt(const QPointF &pos) const
{
    const auto &sel = m_doc->selectedObjects();
    if (sel.size() != 1)
        return -1;
    const ReportObject *o = m_doc->object(sel.first());
    if (!o)
        return -1;
    for (int h : handlesOf(*o))
        if (QRectF(handlePos(sel.first(), h) - QPointF(HandleSize, HandleSize) / 2 - QPointF(1, 1),
                   QSizeF(HandleSize + 2, HandleSize + 2))
                .contains(pos))
            return h;
    return -1;
}

// Returns the band whose bottom edge is near the position, or -1. The zone reaches one pixel above
// the edge and three below it, so an edge at y 200 is caught from 199 to 203 at every zoom.
int PageCanvas::bandEdgeAt(const QPointF &pos) const
{
    for (const BandSlot &s : m_doc->bandSlots()) {
        const QPointF bottomLeft = toWidget(s.area.bottomLeft());
        const QPointF bottomRight = toWidget(s.area.bottomRight());
        if (pos.x() >= bottomLeft.x() && pos.x() <= bottomRight.x() && pos.y() >= bottomLeft.y() - 1 &&
            pos.y() <= bottomLeft.y() + EdgeGrip)
            return s.band;
    }
    return -1;
}

// Moves only the edges that belong to the handle and snaps only those, so the opposite edge stays
// where it was. With a grid of 4, dragging handle 3 of a box from 10 to 50 by 7 puts the right
// edge at 56. Dragging past the opposite edge gives an inverted rectangle, which the release
// normalises before storing it.
QRectF PageCanvas::resizedRect(const QRectF &local, int handle, const QPointF &d) const
{
    double left = local.left(), top = local.top(), right = local.right(), bottom = local.bottom();
    if (handle == 0 || handle == 6 || handle == 7)
        left = snap(left + d.x());
    if (handle == 2 || handle == 3 || handle == 4)
        right = snap(right + d.x());
    if (handle == 0 || handle == 1 || handle == 2)
        top = snap(top + d.y());
    if (handle == 4 || handle == 5 || handle == 6)
        bottom = snap(bottom + d.y());
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Gives the distance for the whole selection, corrected by the grabbed object's snapping. Say it
// lies at (10, 6) in a band at y 100, is dragged by (5, 93) over a band at y 200 with the same
// left edge, and the grid is 4. It would land at (15, -1) there, snaps to (16, 0), and the result
// is (6, 94).
QPointF PageCanvas::moveDelta() const
{
    QPointF d = m_currentSheet - m_pressSheet;
    if (const ReportObject *o = m_doc->object(m_grabbed)) {
        // The grabbed object lands on the grid of the band it goes to; the others keep
        // their distance to it.
        const int target = m_doc->bandAt(m_currentSheet);
        const QPointF from = m_doc->bandOrigin(m_grabbed.band);
        // Away from every band the object's own band supplies the grid, so snapping still has an
        // origin to count from.
        const QPointF to = target >= 0 ? m_doc->bandOrigin(target) : from;
        const QPointF start = o->rect.normalized().topLeft() + from - to;
        const QPointF end = start + d;
        d += QPointF(snap(end.x()) - end.x(), snap(end.y()) - end.y());
    }
    return d;
}

// --- painting ---

void PageCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x8c, 0x8c, 0x8c));
    p.translate(Margin, Margin);
    p.scale(m_zoom, m_zoom);

    const Page &page = m_doc->page();
    const QSizeF sheet = m_doc->sheetSize();
    // The shadow's offset is divided by the zoom, so it stays three pixels wide while the sheet
    // itself scales.
    p.fillRect(QRectF(QPointF(3 / m_zoom, 3 / m_zoom), sheet), QColor(0x60, 0x60, 0x60));
    p.fillRect(QRectF(QPointF(0, 0), sheet), Qt::white);

    const QRectF body(m_doc->bodyOrigin(),
                      QPointF(sheet.width() - page.rightMargin * UnitsPerMm,
                              page.paperHeight * UnitsPerMm - page.bottomMargin * UnitsPerMm));
    // The background picture, as it prints: within the margins, behind the bands.
    if (page.backPicture != m_backBytes) {
        m_backBytes = page.backPicture;
        m_backImage = QImage::fromData(m_backBytes);
    }
    if (!m_backImage.isNull()) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(body, m_backImage);
        p.restore();
    }

    // Margins, and the end of the paper when the bands reach beyond it.
    QPen guide(QColor(0xb0, 0xb0, 0xd0), 0, Qt::DashLine);
    p.setPen(guide);
    p.drawRect(body);
    // The sheet is as tall as its bands need and can exceed the paper. Half a unit of tolerance
    // keeps rounding from drawing the line on a page that fits.
    if (sheet.height() > page.paperHeight * UnitsPerMm + 0.5) {
        p.setPen(QPen(QColor(0xd0, 0x60, 0x60), 0, Qt::DashDotLine));
        p.drawLine(QPointF(0, page.paperHeight * UnitsPerMm), QPointF(sheet.width(), page.paperHeight * UnitsPerMm));
    }

    // While a band's edge is dragged, everything below it follows.
    double bandHeight = 0;
    if (m_drag == Drag::BandResize)
        if (const Band *b = m_doc->band(m_band))
            bandHeight = qMax(0.0, b->height + (m_currentSheet - m_pressSheet).y());
    // The slots are computed as if the dragged band already had the new height, without touching
    // the document. Passing -1 means no band is overridden.
    const auto slots = m_doc->bandSlots(m_drag == Drag::BandResize ? m_band : -1, bandHeight);
    // All bands are painted before any object, so an object reaching below its own band is not
    // covered by the next band's strip.
    for (const BandSlot &s : slots)
        paintBand(p, s);

    const auto &sel = m_doc->selectedObjects();
    const QPointF moveBy = m_drag == Drag::Move ? moveDelta() : QPointF();
    // Object rectangles are relative to their band, or to the page body for band -1, so the origin
    // is added here. During a move each selected object is shifted; during a resize only the
    // grabbed one gets its preview rectangle.
    const auto paintList = [&](int band, const std::vector<ReportObject> &objects, const QPointF &origin) {
        for (int i = 0; i < int(objects.size()); ++i) {
            const ReportObject &o = objects[size_t(i)];
            QRectF r = o.rect.translated(origin);
            const ObjectRef ref{band, i};
            if (m_drag == Drag::Move && sel.contains(ref))
                r.translate(moveBy);
            else if (m_drag == Drag::Resize && ref == m_grabbed)
                r = resizedRect(o.rect.normalized(), m_handle, m_currentSheet - m_pressSheet).translated(origin);
            paintObject(p, o, r);
        }
    };
    paintList(-1, page.objects, m_doc->bodyOrigin());
    for (const BandSlot &s : slots)
        paintList(s.band, page.bands[size_t(s.band)].objects, s.area.topLeft());

    // From here on drawing is in widget pixels, so the outline, handles and rubber band keep their
    // size at each zoom.
    p.resetTransform();
    paintSelection(p);
    if (m_drag == Drag::Rubber) {
        const QRectF r = QRectF(toWidget(m_pressSheet), toWidget(m_currentSheet)).normalized();
        p.setPen(QPen(QColor(0x30, 0x60, 0xc0), 1, Qt::DashLine));
        p.setBrush(QColor(0x30, 0x60, 0xc0, 40));
        p.drawRect(r);
    }
}

// Paints the strip with its caption and the dotted outline of the band's area. Font sizes are in
// sheet units because the painter is scaled: the 11-pixel caption takes 22 pixels on screen at
// zoom 2.
void PageCanvas::paintBand(QPainter &p, const BandSlot &s) const
{
    const Band &b = m_doc->page().bands[size_t(s.band)];
    const bool selected = m_doc->selection().band == s.band;
    QColor c = stripColor(b.kind);
    if (selected)
        c = c.darker(118);
    p.fillRect(s.strip, c);
    p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(s.strip);
    p.setPen(QPen(selected ? QColor(0x30, 0x60, 0xc0) : QColor(0xc8, 0xc8, 0xc8), 0, Qt::DotLine));
    p.drawRect(s.area);

    QString caption = DesignDocument::bandCaption(b.kind) + u": "_s + b.name;
    if (!b.dataSetName.isEmpty())
        caption += u"  —  "_s + b.dataSetName;
    if (b.kind == BandKind::GroupHeader && !b.condition.isEmpty())
        caption += u"  —  "_s + b.condition;
    if (!b.visible)
        caption += u"  (gizli)"_s;
    QFont f(u"DejaVu Sans"_s);
    f.setPixelSize(11);
    f.setBold(selected);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(s.strip.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
    QFont small(f);
    small.setBold(false);
    small.setPixelSize(9);
    p.setFont(small);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawText(s.strip.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
               u"%1 mm"_s.arg(QLocale(QLocale::Turkish).toString(b.height / UnitsPerMm, 'f', 1)));
}

// Takes the rectangle as placed by paintEvent(), possibly with negative width or height. A line
// needs those signs for its direction and uses r as it is; memos, pictures and boxes use the
// normalised n.
void PageCanvas::paintObject(QPainter &p, const ReportObject &o, const QRectF &r) const
{
    const QRectF n = r.normalized();
    const QColor hidden(0xc0, 0x40, 0x40);
    switch (o.kind) {
    case ObjectKind::Line: {
        PreparedItem it;
        it.kind = PreparedItem::Line;
        it.p1 = r.topLeft();
        it.p2 = r.topLeft() + QPointF(r.width(), r.height());
        // Lines and shapes carry their frame in the item itself, so both cases return before the
        // general frame drawing below.
        it.frame = o.frame;
        // A line whose colour yields no visible value would vanish from the page, so it is drawn
        // in grey and can still be found and selected.
        if (!toRgba(it.frame.color))
            it.frame.color = 0xA0A0A0;
        paintItem(&p, it);
        return;
    }
    case ObjectKind::Shape: {
        PreparedItem it;
        it.kind = PreparedItem::Shape;
        it.rect = r;
        it.fill = toRgba(o.fillColor);
        it.frame = o.frame;
        it.shape = shapeIndex(o.property(u"Shape"_s));
        paintItem(&p, it);
        return;
    }
    default:
        break;
    }
    if (const unsigned fill = toRgba(o.fillColor))
        p.fillRect(n, QColor::fromRgba(fill));
    if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo) {
        PreparedItem t;
        t.kind = PreparedItem::Text;
        t.rect = n;
        TextBlock &b = t.text;
        b.font = o.font;
        b.hAlign = o.hAlign;
        b.vAlign = o.vAlign;
        b.wordWrap = o.wordWrap;
        b.gapX = o.gapX;
        b.gapY = o.gapY;
        QString text = o.text;
        // A memo without text but with a data field shows that field's expression, so the binding
        // is visible on the page.
        if (text.isEmpty() && !o.dataField.isEmpty())
            text = DesignDocument::fieldExpression(o.dataSetName, o.dataField);
        text.replace(u"\r\n"_s, u"\n"_s);
        if (o.allowHtml)
            parseHtmlText(text, &b.text, &b.runs);
        else
            b.text = text;
        if (!b.text.isEmpty())
            paintItem(&p, t);
    } else if (o.kind == ObjectKind::Picture && !o.picture.isEmpty()) {
        QImage image;
        image.loadFromData(o.picture);
        p.save();
        p.setClipRect(n, Qt::IntersectClip);
        // The picture keeps its proportions and sits at the top left: one of 200 by 100 in a box
        // of 50 by 50 is drawn 50 by 25.
        p.drawImage(QRectF(n.topLeft(), QSizeF(image.size()).scaled(n.size(), Qt::KeepAspectRatio)), image);
        p.restore();
    } else {
        // Pictures from a field, rich text and objects we do not draw: a labelled box.
        p.fillRect(n, o.kind == ObjectKind::Rich ? QColor(0xff, 0xfb, 0xe6) : QColor(0xf0, 0xf0, 0xf0));
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(n);
        drawLabel(p, n, placeholderText(o), QColor(0x50, 0x50, 0x50));
    }
    // The frame comes after the content so that fill, text or picture do not cover it.
    if (o.frame.sides) {
        PreparedItem box;
        box.kind = PreparedItem::Box;
        box.rect = n;
        box.frame = o.frame;
        paintItem(&p, box);
    } else if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo) {
        // A memo without a frame still shows where it is.
        p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(n);
    }
    // A hidden object stays on the page and can be edited; the red diagonal marks it as one that
    // is not visible.
    if (!o.visible) {
        p.setPen(QPen(hidden, 0, Qt::DashLine));
        p.drawLine(n.topLeft(), n.bottomRight());
    }
}

// Expects a painter without transformation. It repeats the preview arithmetic of paintEvent() in
// pixels, so outline and object stay together during a drag; a change to one calculation has to be
// made in the other.
void PageCanvas::paintSelection(QPainter &p) const
{
    const auto &sel = m_doc->selectedObjects();
    const QColor blue(0x20, 0x58, 0xc8);
    const QPointF moveBy = m_drag == Drag::Move ? moveDelta() * m_zoom : QPointF();
    for (const ObjectRef &ref : sel) {
        QRectF r(toWidget(m_doc->objectRect(ref).topLeft()), toWidget(m_doc->objectRect(ref).bottomRight()));
        r.translate(moveBy);
        if (m_drag == Drag::Resize && ref == m_grabbed) {
            const ReportObject *o = m_doc->object(ref);
            const QPointF origin = m_doc->bandOrigin(ref.band);
            const QRectF s =
                resizedRect(o->rect.normalized(), m_handle, m_currentSheet - m_pressSheet).translated(origin).normalized();
            r = QRectF(toWidget(s.topLeft()), toWidget(s.bottomRight()));
        }
        p.setPen(QPen(blue, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-1, -1, 1, 1));
        // Handles are left out while moving or resizing, because handlePos() uses the stored
        // rectangle and would draw them at the old place.
        if (sel.size() == 1 && m_drag != Drag::Move && m_drag != Drag::Resize) {
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(blue);
            for (int h : handlesOf(*m_doc->object(ref)))
                p.drawRect(QRectF(handlePos(ref, h) - QPointF(HandleSize, HandleSize) / 2, QSizeF(HandleSize, HandleSize)));
        }
    }
}

// --- mouse and keys ---

void PageCanvas::updateCursor(const QPointF &pos)
{
    static const Qt::CursorShape handleCursors[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                     Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                     Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    if (const int h = handleAt(pos); h >= 0)
        setCursor(handleCursors[h]);
    else if (m_doc->objectAt(toSheet(pos), 0).index >= 0)
        setCursor(Qt::SizeAllCursor);
    else if (bandEdgeAt(pos) >= 0)
        setCursor(Qt::SplitVCursor);
    else
        setCursor(Qt::ArrowCursor);
}

// Decides what the drag will be. A handle comes first, then an object, then a band edge, and
// elsewhere a rubber band starts. With Ctrl or Shift held, handles and band edges are passed over
// and the click only adds to or removes from the selection.
void PageCanvas::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = e->position();
    // Both points start equal, so nothing painted before the first move uses the position of an
    // earlier drag.
    m_pressSheet = m_currentSheet = toSheet(pos);
    m_additive = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    m_grabbed = {};
    if (!m_additive) {
        if (const int h = handleAt(pos); h >= 0) {
            m_drag = Drag::Resize;
            m_handle = h;
            // first() is valid here, because handleAt() finds a handle only when exactly one
            // object is selected.
            m_grabbed = m_doc->selectedObjects().first();
            return;
        }
    }
    // Thin lines are hard to hit: a few pixels around count.
    ObjectRef hit = m_doc->objectAt(m_pressSheet, 0);
    // A band edge takes precedence over a near miss, so an object lying close to the edge does not
    // prevent the band from being resized.
    if (hit.index < 0 && bandEdgeAt(pos) < 0)
        hit = m_doc->objectAt(m_pressSheet, 3 / m_zoom);
    if (hit.index >= 0) {
        QList<ObjectRef> sel = m_doc->selectedObjects();
        if (m_additive) {
            if (sel.contains(hit))
                sel.removeAll(hit);
            else
                sel << hit;
            m_doc->select(sel);
            m_drag = Drag::None;
            return;
        }
        // Pressing on an object that is already selected keeps the others selected too, so the
        // whole group can be dragged.
        if (!sel.contains(hit))
            m_doc->select({hit});
        m_grabbed = hit;
        // Not yet a move: a release in this state changes nothing, so a plain click with a
        // slightly unsteady hand does not shift the object.
        m_drag = Drag::Pending;
        return;
    }
    if (const int edge = bandEdgeAt(pos); edge >= 0 && !m_additive) {
        m_doc->selectBand(edge);
        m_band = edge;
        m_drag = Drag::BandResize;
        return;
    }
    // The band under the pointer is selected at the press. If no rubber band is drawn afterwards,
    // this remains the result of the click.
    if (!m_additive) {
        const int band = m_doc->bandAt(m_pressSheet);
        if (band >= 0)
            m_doc->selectBand(band);
        else
            m_doc->clearSelection();
    }
    m_drag = Drag::Rubber;
}

void PageCanvas::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    m_currentSheet = toSheet(pos);
    Q_EMIT cursorMoved(m_currentSheet);
    // The distance is multiplied by the zoom to compare pixels: one unit across and one down at
    // zoom 2 count as 4 and start the move. Once started, it stays a move even if the pointer
    // comes back.
    if (m_drag == Drag::Pending && (m_currentSheet - m_pressSheet).manhattanLength() * m_zoom >= DragStart)
        m_drag = Drag::Move;
    if (m_drag == Drag::None)
        updateCursor(pos);
    else
        update();
}

void PageCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    // A drag cancelled with Escape has already set m_drag to None, so the release that follows it
    // ends here and stores nothing.
    if (e->button() != Qt::LeftButton || m_drag == Drag::None) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    m_currentSheet = toSheet(e->position());
    const QPointF d = m_currentSheet - m_pressSheet;
    const Drag drag = m_drag;
    // Cleared before the document changes. A repaint triggered by that change would otherwise
    // still add the preview offset to objects that have already moved.
    m_drag = Drag::None;
    switch (drag) {
    case Drag::Move: {
        const int target = m_doc->bandAt(m_currentSheet);
        m_doc->moveSelection(moveDelta(), target);
        break;
    }
    case Drag::Resize:
        if (const ReportObject *o = m_doc->object(m_grabbed)) {
            QRectF r = resizedRect(o->rect.normalized(), m_handle, d).normalized();
            // A line drawn right to left or upwards keeps its direction.
            if (o->kind == ObjectKind::Line) {
                // Normalising lost the direction, so it is put back through the sign: a result
                // from 10 to 50 across becomes x 50 with width -40. The second test does the same
                // for the height and keeps the sign set here.
                if (o->rect.width() < 0)
                    r = QRectF(r.right(), r.top(), -r.width(), r.height());
                if (o->rect.height() < 0)
                    r = QRectF(r.left(), r.bottom(), r.width(), -r.height());
            }
            // An unchanged rectangle is not stored, so clicking a handle without dragging does not
            // count as an edit.
            if (r != o->rect)
                m_doc->setObjectRect(m_grabbed, r);
        }
        break;
    case Drag::BandResize:
        // A click on the edge without vertical movement only selects the band. Otherwise the
        // height is kept at zero or above and then snapped: 20 plus a drag of 7 gives 28 on a grid
        // of 4.
        if (const Band *b = m_doc->band(m_band))
            if (d.y() != 0)
                m_doc->setBandHeight(m_band, snap(qMax(0.0, b->height + d.y())));
        break;
    case Drag::Rubber: {
        const QRectF r = QRectF(m_pressSheet, m_currentSheet).normalized();
        // Less than two pixels both ways is a click, and the selection made at the press stays.
        if (r.width() * m_zoom < 2 && r.height() * m_zoom < 2)
            break;
        QList<ObjectRef> sel = m_additive ? m_doc->selectedObjects() : QList<ObjectRef>();
        for (const ObjectRef &ref : m_doc->objectsIn(r))
            if (!sel.contains(ref))
                sel << ref;
        // An empty rubber band clears the selection, except with Ctrl or Shift held and no object
        // selected, where a selected band is left alone.
        if (!sel.isEmpty() || !m_additive)
            m_doc->select(sel);
        break;
    }
    default:
        break;
    }
    updateCursor(e->position());
    update();
}

// The base class would treat the second click as another press and start a new drag, so it is not
// called.
void PageCanvas::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const ObjectRef hit = m_doc->objectAt(toSheet(e->position()), 3 / m_zoom);
    if (hit.index >= 0)
        Q_EMIT objectActivated(hit);
}

// Arrows move the selection by one grid step, or by one unit with Ctrl; with Shift they change its
// size instead. Keys that are not used go to the base class, which lets them travel on to the
// parent widgets.
void PageCanvas::keyPressEvent(QKeyEvent *e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const double step = ctrl ? 1.0 : m_grid;
    QPointF d;
    switch (e->key()) {
    case Qt::Key_Left:
        d = QPointF(-step, 0);
        break;
    case Qt::Key_Right:
        d = QPointF(step, 0);
        break;
    case Qt::Key_Up:
        d = QPointF(0, -step);
        break;
    case Qt::Key_Down:
        d = QPointF(0, step);
        break;
    case Qt::Key_Delete:
        m_doc->deleteSelection();
        return;
    case Qt::Key_Escape:
        // The first Escape only abandons the drag. Without one, the key passes on to the dialog,
        // which may close.
        if (m_drag != Drag::None) {
            m_drag = Drag::None;
            update();
            return;
        }
        QWidget::keyPressEvent(e);
        return;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // With no object selected, the arrow keys pass on to the scroll area and scroll the page.
    if (m_doc->selectedObjects().isEmpty()) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Repeated presses on the same selection are one step to undo.
    QString key;
    // The key lists band and index of each selected object, for example "1.0;1.2;". Another
    // selection gives another key, and the prefixes keep moving and resizing apart, so these do
    // not merge into one step.
    for (const ObjectRef &r : m_doc->selectedObjects())
        key += u"%1.%2;"_s.arg(r.band).arg(r.index);
    if (shift)
        m_doc->resizeSelection(d.x(), d.y(), u"keysize:"_s + key);
    else
        m_doc->moveSelection(d, -2, u"keymove:"_s + key);
}

void PageCanvas::wheelEvent(QWheelEvent *e)
{
    if (!(e->modifiers() & Qt::ControlModifier)) {
        QWidget::wheelEvent(e);
        return;
    }
    setZoom(e->angleDelta().y() > 0 ? m_zoom * 1.15 : m_zoom / 1.15);
    // Sends the zoom after limiting, not the one asked for, so the designer's label shows what is
    // really in use.
    Q_EMIT zoomChanged(m_zoom);
}

void PageCanvas::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasFormat(fieldMimeType()))
        e->acceptProposedAction();
}

// Checked at each movement, so the pointer shows a refusal between bands and acceptance again over
// the next one.
void PageCanvas::dragMoveEvent(QDragMoveEvent *e)
{
    if (e->mimeData()->hasFormat(fieldMimeType()) && m_doc->bandAt(toSheet(e->position())) >= 0)
        e->acceptProposedAction();
    else
        e->ignore();
}

void PageCanvas::dropEvent(QDropEvent *e)
{
    if (!e->mimeData()->hasFormat(fieldMimeType()))
        return;
    const QPointF at = toSheet(e->position());
    const int band = m_doc->bandAt(at);
    if (band < 0) {
        e->ignore();
        return;
    }
    // The dataset part may be empty, since splitting "\nTarih" still gives two parts. Any other
    // number of parts leaves the layout unchanged.
    const QStringList parts = QString::fromUtf8(e->mimeData()->data(fieldMimeType())).split(u'\n');
    if (parts.size() != 2)
        return;
    QPointF local = at - m_doc->bandOrigin(band);
    // A point above or left of the band's area becomes 0 before snapping. With a band at (40, 200)
    // and a grid of 4, a drop at (103, 210) is (63, 10) inside the band and ends at (64, 12).
    local = QPointF(snap(qMax(0.0, local.x())), snap(qMax(0.0, local.y())));
    m_doc->addFieldMemo(parts[0], parts[1], band, &local);
    e->acceptProposedAction();
    // The drag began in another widget, so the keyboard is brought here and the arrow keys act on
    // the page right after the drop.
    setFocus(Qt::OtherFocusReason);
}

} // namespace kv::report
