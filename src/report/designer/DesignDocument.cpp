/*
 * Keeps the editing state of a report layout and applies edits to it as undo steps. The layout
 * itself lives in the engine; the selection, the undo stack and the last saved copy live here.
 * Edits go through change(), which runs a function on a copy of the layout and, if the copy
 * differs, pushes a LayoutCommand whose redo() installs it through restore(). References to bands
 * and objects are plain indices into the current page, so an edit that adds or removes something
 * has to supply a selection that fits the result. The geometry methods place the bands on the
 * sheet for drawing and hit tests.
 */
#include "report/designer/DesignDocument.h"

#include "data/Dataset.h"
#include "report/Engine.h"

#include <QSet>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv::report {

namespace {

// Gap between bands' design positions in the file.
constexpr double BandGap = 20;

bool isLine(const ReportObject &o) { return o.kind == ObjectKind::Line; }

// A horizontal or vertical line has a zero height or width, so lines may shrink to nothing; other
// objects keep at least one unit.
double minimumSize(const ReportObject &o) { return isLine(o) ? 0 : 1; }

// Four decimals, as the files usually hold them: arithmetic on positions leaves
// tails such as 1e-14 that would otherwise be written out.
double tidy(double v) { return std::round(v * 1e4) / 1e4; }
QRectF tidy(const QRectF &r) { return QRectF(tidy(r.x()), tidy(r.y()), tidy(r.width()), tidy(r.height())); }

// Rounds before comparing, so a width of 0.99996 becomes 1 and passes. The top left corner stays
// where it is, because setWidth() and setHeight() move the far edges.
QRectF clampSize(const ReportObject &o, QRectF r)
{
    r = tidy(r);
    const double m = minimumSize(o);
    if (r.width() < m)
        r.setWidth(m);
    if (r.height() < m)
        r.setHeight(m);
    return r;
}

// A negative band means the objects that lie on the page itself. Nothing is range-checked here;
// callers check first with validBand() or validRef().
std::vector<ReportObject> &objectsOf(Page &page, int band)
{
    return band < 0 ? page.objects : page.bands[size_t(band)].objects;
}

const std::vector<ReportObject> &objectsOf(const Page &page, int band)
{
    return band < 0 ? page.objects : page.bands[size_t(band)].objects;
}

bool validBand(const Page &page, int band) { return band >= 0 && band < int(page.bands.size()); }

// Accepts -1 for the page's own objects and rejects lower numbers, which objectsOf() would take as
// the page too.
bool validRef(const Page &page, const ObjectRef &r)
{
    if (r.band != -1 && !validBand(page, r.band))
        return false;
    return r.index >= 0 && r.index < int(objectsOf(page, r.band).size());
}

bool isHeaderKind(BandKind k)
{
    return k == BandKind::Header || k == BandKind::GroupHeader || k == BandKind::ColumnHeader;
}

// Where a kind goes when no band is selected: 0 top of the page, 1 body, 2 end.
int defaultZone(BandKind k)
{
    switch (k) {
    case BandKind::ReportTitle:
    case BandKind::PageHeader:
    case BandKind::ColumnHeader:
        return 0;
    case BandKind::ReportSummary:
    case BandKind::PageFooter:
    case BandKind::ColumnFooter:
        return 2;
    default:
        return 1;
    }
}

} // namespace

// One step of the undo history: the layout and selection before and after.
class LayoutCommand : public QUndoCommand
{
public:
    // Holds two complete layouts, so no edit has to supply its own inverse.
    LayoutCommand(DesignDocument *doc, const QString &text, Layout before, Layout after, Selection selBefore,
                  Selection selAfter, QString mergeKey)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after)),
          m_selBefore(std::move(selBefore)), m_selAfter(std::move(selAfter)), m_key(std::move(mergeKey))
    {
    }
    void undo() override { m_doc->restore(m_before, m_selBefore); }
    // QUndoStack::push() calls redo() at once, and that is how an edit first reaches the engine.
    void redo() override { m_doc->restore(m_after, m_selAfter); }
    // Qt does not try to merge commands whose id is -1, so an edit without a key stays a step of
    // its own.
    int id() const override { return m_key.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // Qt calls this only when both ids are equal and not -1, so the cast relies on no other
        // command class on this stack using id 1.
        const auto *o = static_cast<const LayoutCommand *>(other);
        if (o->m_key != m_key)
            return false;
        // Keeps the older start and takes the newer end: moves from 0 to 5 and from 5 to 8 become
        // one step from 0 to 8.
        m_after = o->m_after;
        m_selAfter = o->m_selAfter;
        // Something dragged back to where it began leaves a step that changes nothing; Qt then
        // removes it from the stack.
        setObsolete(m_after == m_before);
        return true;
    }

private:
    DesignDocument *m_doc;
    Layout m_before;
    Layout m_after;
    Selection m_selBefore;
    Selection m_selAfter;
    QString m_key;
};

// Gives the bands new tops in their present order: heights 40, 30 and 50 give tops 0, 60 and 110.
// The vector itself is not reordered, so band indices held in a selection stay valid.
void restackBands(Page &page)
{
    std::vector<int> order(page.bands.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return page.bands[size_t(a)].top < page.bands[size_t(b)].top; });
    double top = 0;
    for (int i : order) {
        Band &b = page.bands[size_t(i)];
        b.top = top;
        top += b.height + BandGap;
    }
}

void noteDataset(Layout &layout, const QString &dataset)
{
    // A layout that lists no datasets at all stays that way instead of getting a list with a
    // single entry.
    if (dataset.isEmpty() || layout.datasets.empty())
        return;
    for (const DatasetRef &d : layout.datasets)
        if (d.dataSetName.compare(dataset, Qt::CaseInsensitive) == 0)
            return;
    layout.datasets.push_back({dataset, dataset});
}

DesignDocument::DesignDocument(Engine &engine, QObject *parent)
    : QObject(parent), m_engine(engine), m_undo(new QUndoStack(this))
{
    // A new layout starts with one empty A4 page to draw on.
    if (engine.layout().pages.empty()) {
        Page p;
        p.name = u"Page1"_s;
        engine.layout().pages.push_back(p);
    }
    // Taken after the first page is added, so a new document does not count as modified.
    m_saved = engine.layout();
}

DesignDocument::~DesignDocument() = default;

Layout &DesignDocument::layout() const { return m_engine.layout(); }

// Compares contents, not the undo position, so changing something back by hand also counts as
// unmodified.
bool DesignDocument::isModified() const { return layout() != m_saved; }

void DesignDocument::markSaved()
{
    m_saved = layout();
    // Qt does not merge into the command at the clean position, so a drag carried on after saving
    // starts a new undo step.
    m_undo->setClean();
}

void DesignDocument::revertToSaved()
{
    // Reverting cannot be undone: the old steps hold whole layouts and would bring the discarded
    // edits back.
    m_undo->clear();
    m_engine.layout() = m_saved;
    Selection s;
    // The saved layout may have fewer pages: with page index 2 and two saved pages this gives 1.
    // The upper bound relies on at least one page, which the constructor provides.
    s.page = qBound(0, m_sel.page, int(m_saved.pages.size()) - 1);
    m_sel = s;
    Q_EMIT layoutChanged();
    Q_EMIT selectionChanged();
}

void DesignDocument::setPageIndex(int page)
{
    if (page < 0 || page >= int(layout().pages.size()) || page == m_sel.page)
        return;
    // Band and object indices belong to one page, so the selection starts empty on the new one.
    // layoutChanged follows although the layout is the same, because page() now returns another
    // page.
    Selection s;
    s.page = page;
    setSelection(s);
    Q_EMIT layoutChanged();
}

// Returns a reference into the engine's layout, so it must not be kept across an edit, an undo or
// a revert. m_sel.page has to be in range.
const Page &DesignDocument::page() const { return layout().pages[size_t(m_sel.page)]; }

// A selected band wins; otherwise the band of the first selected object that lies in one. The
// result is -1 when the selection is empty or holds page objects alone.
int DesignDocument::currentBand() const
{
    if (m_sel.band >= 0)
        return m_sel.band;
    for (const ObjectRef &r : m_sel.objects)
        if (r.band >= 0)
            return r.band;
    return -1;
}

// Takes indices as given; select() and selectBand() filter theirs before they come here.
void DesignDocument::setSelection(const Selection &selection)
{
    if (selection == m_sel)
        return;
    m_sel = selection;
    Q_EMIT selectionChanged();
}

void DesignDocument::select(const QList<ObjectRef> &objects)
{
    Selection s;
    s.page = m_sel.page;
    // Repeated references must go: deleting by a list that names an object twice would erase its
    // neighbour as well.
    for (const ObjectRef &r : objects)
        if (validRef(page(), r) && !s.objects.contains(r))
            s.objects << r;
    setSelection(s);
}

void DesignDocument::selectBand(int band)
{
    Selection s;
    s.page = m_sel.page;
    s.band = validBand(page(), band) ? band : -1;
    setSelection(s);
}

void DesignDocument::selectAll()
{
    QList<ObjectRef> all;
    const Page &p = page();
    // Band -1 stands for the page's own objects, so they are included.
    for (int b = -1; b < int(p.bands.size()); ++b)
        for (int i = 0; i < int(objectsOf(p, b).size()); ++i)
            all << ObjectRef{b, i};
    select(all);
}

void DesignDocument::clearSelection() { select({}); }

// The pointer leads into the current layout and is good until the next change to it.
const ReportObject *DesignDocument::object(const ObjectRef &ref) const
{
    return validRef(page(), ref) ? &objectsOf(page(), ref.band)[size_t(ref.index)] : nullptr;
}

const Band *DesignDocument::band(int index) const
{
    return validBand(page(), index) ? &page().bands[size_t(index)] : nullptr;
}

// --- geometry ---

std::vector<int> DesignDocument::bandOrder(const Page &p) const
{
    // Holds band indices in order of their tops: tops 60, 0 and 110 give 1, 0, 2.
    std::vector<int> order(p.bands.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // The order the renderer reads them in.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return p.bands[size_t(a)].top < p.bands[size_t(b)].top; });
    return order;
}

QPointF DesignDocument::bodyOrigin() const
{
    return QPointF(page().leftMargin * UnitsPerMm, page().topMargin * UnitsPerMm);
}

// Lays the bands out without gaps, each as a strip with its area below it; the stored tops decide
// the order but not the positions. With overrideBand one band takes another height and those below
// it shift, while the layout stays unchanged.
std::vector<BandSlot> DesignDocument::bandSlots(int overrideBand, double overrideHeight) const
{
    const Page &p = page();
    std::vector<BandSlot> out;
    const QPointF origin = bodyOrigin();
    double y = origin.y();
    for (int i : bandOrder(p)) {
        const Band &b = p.bands[size_t(i)];
        const double width = b.width > 0 ? b.width : p.bodyWidth();
        // A negative height would pull the following bands upward over this one.
        const double height = i == overrideBand ? qMax(0.0, overrideHeight) : qMax(0.0, b.height);
        BandSlot s;
        s.band = i;
        s.strip = QRectF(origin.x() + b.left, y, width, StripHeight);
        s.area = QRectF(origin.x() + b.left, y + StripHeight, width, height);
        y += StripHeight + height;
        out.push_back(s);
    }
    return out;
}

// The top left of the band's area, below its strip. An index with no slot falls back to the body
// origin, the same point page objects are measured from.
QPointF DesignDocument::bandOrigin(int band) const
{
    if (band >= 0)
        for (const BandSlot &s : bandSlots())
            if (s.band == band)
                return s.area.topLeft();
    return bodyOrigin();
}

QRectF DesignDocument::objectRect(const ObjectRef &ref) const
{
    const ReportObject *o = object(ref);
    if (!o)
        return {};
    // Lines may be stored with negative sizes; normalized() turns them into a rectangle that hit
    // tests and alignment can use.
    return o->rect.translated(bandOrigin(ref.band)).normalized();
}

QSizeF DesignDocument::sheetSize() const
{
    const Page &p = page();
    double height = p.paperHeight * UnitsPerMm;
    const auto slots = bandSlots();
    // The strips take up room that the paper does not have, so the sheet grows when the last band
    // ends below it. Slots run from top to bottom, so the last one is the lowest.
    if (!slots.empty())
        height = qMax(height, slots.back().area.bottom() + p.bottomMargin * UnitsPerMm);
    return QSizeF(p.paperWidth * UnitsPerMm, height);
}

int DesignDocument::bandAt(const QPointF &pos) const
{
    // The strip counts as well, so a band of zero height can still be hit. Edges belong to both
    // neighbours, and on a shared one the upper band wins.
    for (const BandSlot &s : bandSlots())
        if (s.strip.united(s.area).contains(pos))
            return s.band;
    return -1;
}

ObjectRef DesignDocument::objectAt(const QPointF &pos, double tolerance) const
{
    const Page &p = page();
    // The last drawn is on top: page objects, then bands in order, objects in order.
    std::vector<int> order{-1};
    for (int b : bandOrder(p))
        order.push_back(b);
    for (auto bi = order.rbegin(); bi != order.rend(); ++bi) {
        const auto &objects = objectsOf(p, *bi);
        for (int i = int(objects.size()) - 1; i >= 0; --i) {
            // QRectF finds no point inside a rectangle of zero height or width, so straight lines
            // can be hit only with a tolerance above 0.
            const QRectF r = objectRect({*bi, i}).adjusted(-tolerance, -tolerance, tolerance, tolerance);
            if (r.contains(pos))
                return {*bi, i};
        }
    }
    return {};
}

QList<ObjectRef> DesignDocument::objectsIn(const QRectF &rect) const
{
    QList<ObjectRef> out;
    const Page &p = page();
    for (int b = -1; b < int(p.bands.size()); ++b)
        for (int i = 0; i < int(objectsOf(p, b).size()); ++i) {
            // A flat rectangle intersects nothing in Qt; half a unit on each side turns a line at
            // y 10 into 9.5 to 10.5. Touching the given rectangle is enough for an object to be
            // included.
            const QRectF r = objectRect({b, i}).adjusted(-0.5, -0.5, 0.5, 0.5);
            if (rect.intersects(r))
                out << ObjectRef{b, i};
        }
    return out;
}

// --- changes ---

void DesignDocument::restore(const Layout &layout, const Selection &selection)
{
    // Layout and selection are both replaced before either signal goes out, so a listener does not
    // see indices that belong to another layout.
    m_engine.layout() = layout;
    Selection s = selection;
    s.page = qBound(0, s.page, int(layout.pages.size()) - 1);
    m_sel = s;
    Q_EMIT layoutChanged();
    Q_EMIT selectionChanged();
}

// fn works on a copy, so code inside it can still read the present state through page(). It must
// edit through its arguments, as other changes would bypass the undo step.
bool DesignDocument::change(const QString &text, const std::function<void(Layout &, Page &)> &fn,
                            const Selection &after, const QString &mergeKey)
{
    Layout edited = layout();
    fn(edited, edited.pages[size_t(m_sel.page)]);
    // An edit without effect leaves no undo step, but the selection asked for is still applied.
    if (edited == layout()) {
        setSelection(after);
        return false;
    }
    // The page is part of the key, so the same kind of edit on two pages does not merge: key move
    // on page 0 becomes move@0.
    const QString key = mergeKey.isEmpty() ? QString() : mergeKey + u'@' + QString::number(m_sel.page);
    m_undo->push(new LayoutCommand(this, text, layout(), std::move(edited), m_sel, after, key));
    return true;
}

bool DesignDocument::change(const QString &text, const std::function<void(Layout &, Page &)> &fn,
                            const QString &mergeKey)
{
    // For edits that leave the selected indices in place.
    return change(text, fn, m_sel, mergeKey);
}

bool DesignDocument::moveSelection(const QPointF &delta, int targetBand, const QString &mergeKey)
{
    const QList<ObjectRef> refs = m_sel.objects;
    if (refs.isEmpty())
        return false;
    const Page &p = page();
    // Objects change bands only when the target exists and at least one of them lies elsewhere. A
    // target of -1 therefore moves them within the bands they are in.
    const bool rehome =
        validBand(p, targetBand) && std::any_of(refs.begin(), refs.end(), [&](const ObjectRef &r) { return r.band != targetBand; });
    if (!rehome) {
        return change(
            u"Taşı"_s,
            [&](Layout &, Page &pg) {
                for (const ObjectRef &r : refs) {
                    QRectF &rect = objectsOf(pg, r.band)[size_t(r.index)].rect;
                    rect = tidy(rect.translated(delta));
                }
            },
            mergeKey);
    }
    // Into another band: the same place on the sheet, in the new band's coordinates.
    const QPointF target = bandOrigin(targetBand);
    std::vector<ReportObject> moving;
    for (const ObjectRef &r : refs) {
        ReportObject o = *object(r);
        // An object at y 5 in a band whose area starts at 100, dragged 60 down into one that
        // starts at 150, gets 5 + 100 + 60 - 150 = 15.
        o.rect = tidy(o.rect.translated(bandOrigin(r.band) + delta - target));
        moving.push_back(o);
    }
    Selection after;
    after.page = m_sel.page;
    std::vector<ObjectRef> sorted(refs.begin(), refs.end());
    // Removing from the back keeps the other indices valid.
    std::sort(sorted.begin(), sorted.end(),
              [](const ObjectRef &a, const ObjectRef &b) { return a.band != b.band ? a.band < b.band : a.index > b.index; });
    // Selected objects already in the target are taken out and appended again with the rest. With
    // five objects there and two of them selected, three stay, so the moved ones start at index 3.
    int kept = int(objectsOf(p, targetBand).size());
    for (const ObjectRef &r : refs)
        if (r.band == targetBand)
            --kept;
    // Follows the order of the old selection, so its first object, which align() uses as the
    // reference, stays first.
    for (size_t i = 0; i < moving.size(); ++i)
        after.objects << ObjectRef{targetBand, kept + int(i)};
    // Passes no merge key, so a move into another band stays a separate undo step.
    return change(
        u"Taşı"_s,
        [&](Layout &, Page &pg) {
            for (const ObjectRef &r : sorted) {
                auto &list = objectsOf(pg, r.band);
                list.erase(list.begin() + r.index);
            }
            auto &dest = objectsOf(pg, targetBand);
            for (const ReportObject &o : moving)
                dest.push_back(o);
        },
        after);
}

bool DesignDocument::resizeSelection(double dw, double dh, const QString &mergeKey)
{
    const QList<ObjectRef> refs = m_sel.objects;
    return change(
        u"Boyutlandır"_s,
        [&](Layout &, Page &pg) {
            for (const ObjectRef &r : refs) {
                ReportObject &o = objectsOf(pg, r.band)[size_t(r.index)];
                QRectF rect = o.rect;
                // A line keeps its direction; only its length changes.
                if (!isLine(o) || rect.width() != 0)
                    rect.setWidth(rect.width() + dw);
                if (!isLine(o) || rect.height() != 0)
                    rect.setHeight(rect.height() + dh);
                // A memo 10 wide resized by -15 would come to -5 and ends at the minimum of 1.
                o.rect = clampSize(o, rect);
            }
        },
        mergeKey);
}

bool DesignDocument::setObjectRect(const ObjectRef &ref, const QRectF &bandRect)
{
    if (!object(ref))
        return false;
    return change(u"Boyutlandır"_s, [&](Layout &, Page &pg) {
        ReportObject &o = objectsOf(pg, ref.band)[size_t(ref.index)];
        // bandRect counts from the band's area, or from the body origin for a page object, just as
        // the stored rectangle does.
        o.rect = clampSize(o, bandRect);
    });
}

bool DesignDocument::align(Alignment how)
{
    const QList<ObjectRef> refs = m_sel.objects;
    if (refs.isEmpty())
        return false;
    // The first selected object is the reference; alone, an object centres in its band.
    const QRectF ref = objectRect(refs.first());
    QRectF frame = ref;
    // A single object has nothing to align with, so just the two centring modes apply, measured
    // against its band.
    if (refs.size() == 1) {
        if (how != Alignment::HorizontalCentre && how != Alignment::VerticalCentre)
            return false;
        for (const BandSlot &s : bandSlots())
            if (s.band == refs.first().band)
                frame = s.area;
        if (refs.first().band < 0)
            frame = QRectF(bodyOrigin(), QSizeF(page().bodyWidth(), ref.height()));
    }
    // Objects may lie in different bands, so edges are compared in sheet coordinates; the origins
    // turn them there and back.
    std::vector<QPointF> origins;
    for (const ObjectRef &r : refs)
        origins.push_back(bandOrigin(r.band));
    // Indexed by the value of how, so the order must follow that of Alignment.
    static const char16_t *const names[] = {u"Sola hizala",    u"Sağa hizala",    u"Üste hizala",
                                           u"Alta hizala",    u"Yatay ortala",   u"Dikey ortala",
                                           u"Aynı genişlik", u"Aynı yükseklik"};
    return change(QString::fromUtf16(names[int(how)]), [&](Layout &, Page &pg) {
        for (qsizetype k = 0; k < refs.size(); ++k) {
            const ObjectRef &r = refs[k];
            ReportObject &o = objectsOf(pg, r.band)[size_t(r.index)];
            // Right, for example: with the reference ending at 300, an object 80 wide starts at
            // 220 on the sheet, and in a band whose origin is at x 40 it is stored at 180.
            QRectF s = o.rect.normalized().translated(origins[size_t(k)]);
            switch (how) {
            case Alignment::Left:
                s.moveLeft(frame.left());
                break;
            case Alignment::Right:
                s.moveRight(frame.right());
                break;
            case Alignment::Top:
                s.moveTop(frame.top());
                break;
            case Alignment::Bottom:
                s.moveBottom(frame.bottom());
                break;
            case Alignment::HorizontalCentre:
                s.moveLeft(frame.center().x() - s.width() / 2);
                break;
            case Alignment::VerticalCentre:
                s.moveTop(frame.center().y() - s.height() / 2);
                break;
            case Alignment::SameWidth:
                // A vertical line has no width to match and would turn slanted if it got one.
                if (!isLine(o) || o.rect.width() != 0)
                    s.setWidth(frame.width());
                break;
            case Alignment::SameHeight:
                if (!isLine(o) || o.rect.height() != 0)
                    s.setHeight(frame.height());
                break;
            }
            s.translate(-origins[size_t(k)]);
            // A line drawn right to left or bottom to top keeps that direction.
            QRectF out = o.rect;
            // With a negative width the stored x is the right end. A line at x 100 and width -60
            // covers 40 to 100; moved to start at 10 it covers 10 to 70 and is stored at x 70.
            out.moveLeft(o.rect.width() < 0 ? s.right() : s.left());
            out.moveTop(o.rect.height() < 0 ? s.bottom() : s.top());
            if (how == Alignment::SameWidth && (!isLine(o) || o.rect.width() != 0))
                out.setWidth(o.rect.width() < 0 ? -s.width() : s.width());
            if (how == Alignment::SameHeight && (!isLine(o) || o.rect.height() != 0))
                out.setHeight(o.rect.height() < 0 ? -s.height() : s.height());
            o.rect = tidy(out);
        }
    });
}

bool DesignDocument::deleteSelection()
{
    // With no object selected, the selected band itself is deleted, along with its objects.
    if (m_sel.objects.isEmpty())
        return m_sel.band >= 0 && deleteBand(m_sel.band);
    std::vector<ObjectRef> sorted(m_sel.objects.begin(), m_sel.objects.end());
    // Higher indices go first within a band, so an erase does not shift those still to come.
    std::sort(sorted.begin(), sorted.end(),
              [](const ObjectRef &a, const ObjectRef &b) { return a.band != b.band ? a.band < b.band : a.index > b.index; });
    Selection after;
    after.page = m_sel.page;
    // Leaves the band of the deleted objects selected; the old object references no longer fit.
    after.band = currentBand();
    return change(
        u"Sil"_s,
        [&](Layout &, Page &pg) {
            for (const ObjectRef &r : sorted) {
                auto &list = objectsOf(pg, r.band);
                list.erase(list.begin() + r.index);
            }
        },
        after);
}

bool DesignDocument::editObjects(const QString &text, const std::function<void(ReportObject &)> &fn,
                                 const QString &mergeKey)
{
    const QList<ObjectRef> refs = m_sel.objects;
    if (refs.isEmpty())
        return false;
    return change(
        text,
        [&](Layout &l, Page &pg) {
            for (const ObjectRef &r : refs) {
                ReportObject &o = objectsOf(pg, r.band)[size_t(r.index)];
                fn(o);
                // Runs after fn, which may just have given the object another dataset.
                noteDataset(l, o.dataSetName);
            }
        },
        mergeKey);
}

bool DesignDocument::editBand(int band, const QString &text, const std::function<void(Band &)> &fn,
                              const QString &mergeKey)
{
    if (!this->band(band))
        return false;
    return change(
        text,
        [&](Layout &l, Page &pg) {
            Band &b = pg.bands[size_t(band)];
            const double height = b.height;
            fn(b);
            noteDataset(l, b.dataSetName);
            // Restacks only when the height changed, so other edits leave the stored tops as they
            // are.
            if (b.height != height) {
                b.height = tidy(qMax(0.0, b.height));
                restackBands(pg);
            }
        },
        mergeKey);
}

bool DesignDocument::setBandHeight(int band, double height)
{
    // Rounded before editBand() compares heights, so a difference beyond the fourth decimal does
    // not count against a height that is already rounded.
    return editBand(band, u"Bant yüksekliği"_s, [&](Band &b) { b.height = tidy(qMax(0.0, height)); });
}

bool DesignDocument::deleteBand(int band)
{
    if (!this->band(band))
        return false;
    Selection after;
    after.page = m_sel.page;
    return change(
        u"Bandı sil"_s,
        [&](Layout &, Page &pg) {
            // The indices of later bands drop by one, so the selection afterwards names no band.
            pg.bands.erase(pg.bands.begin() + band);
            restackBands(pg);
        },
        after);
}

int DesignDocument::addBand(BandKind kind)
{
    const Page &p = page();
    const std::vector<int> order = bandOrder(p);
    // The position among the bands in printing order.
    size_t at = order.size();
    const int selected = currentBand();
    const auto pos = std::find(order.begin(), order.end(), selected);
    // Page-level bands go to the top or the end whatever is selected.
    if (pos != order.end() && defaultZone(kind) == 1) {
        // A header goes before the selected band, another body band right after it.
        at = size_t(pos - order.begin()) + (isHeaderKind(kind) ? 0 : 1);
    } else {
        const int zone = defaultZone(kind);
        at = 0;
        // Stops at the first band of a later zone. With a title, a data band and a page footer, a
        // page header goes to position 1, a summary to 3, and a data band with nothing selected to
        // 2.
        while (at < order.size() && defaultZone(p.bands[size_t(order[at])].kind) <= zone)
            ++at;
    }
    Band b;
    b.kind = kind;
    b.className = bandClassName(kind);
    // Drops the first four characters of the class name and numbers the rest.
    b.name = uniqueName(b.className.mid(4));
    b.height = defaultBandHeight(kind);
    b.width = p.bodyWidth();
    // The band is appended to the vector, so the others keep their indices; its place in print
    // comes from its top alone.
    const int index = int(p.bands.size());
    Selection after;
    after.page = m_sel.page;
    after.band = index;
    change(
        u"Bant ekle"_s,
        [&](Layout &, Page &pg) {
            // Design positions are restacked below; the new band goes between its neighbours.
            restackBands(pg);
            // Restacked tops are at least BandGap apart, so one less than the next top still falls
            // after the band before: with tops 0, 60 and 110 and position 1 the new band gets 59.
            // The second restack then spaces it evenly.
            if (at < order.size())
                b.top = pg.bands[size_t(order[at])].top - 1;
            else
                b.top = order.empty() ? 0 : pg.bands[size_t(order.back())].top + 1;
            pg.bands.push_back(b);
            restackBands(pg);
        },
        after);
    return index;
}

ObjectRef DesignDocument::insertObject(ReportObject o, int band, const QPointF *pos)
{
    const Page &p = page();
    if (band != -1 && !validBand(p, band))
        return {};
    QPointF at(0, 0);
    if (pos) {
        // The point is in the coordinates the object will be stored in, so it counts from the
        // band's area and not from the sheet.
        at = *pos;
    } else if (band >= 0) {
        // Beside what is already on the band's first row, or at its start when full.
        const Band &b = p.bands[size_t(band)];
        double right = 0;
        // The first row is whatever starts above the new object's height: for an object 20 high,
        // one at y 10 counts and one at y 20 does not.
        for (const ReportObject &x : b.objects)
            if (x.rect.normalized().top() < o.rect.height())
                right = qMax(right, x.rect.normalized().right());
        const double width = b.width > 0 ? b.width : p.bodyWidth();
        // In a band 700 wide filled up to 650, an object 100 wide would end at 750, so it goes to
        // 0 and may cover what is there.
        at = QPointF(right + o.rect.width() <= width ? right : 0, 0);
    }
    // Adds the point to the rectangle's own offset instead of replacing it.
    o.rect = tidy(o.rect.translated(at));
    // The object is appended, so the present count becomes its index and it is drawn above the
    // others in its band.
    const int index = int(objectsOf(p, band).size());
    Selection after;
    after.page = m_sel.page;
    after.objects << ObjectRef{band, index};
    change(
        u"%1 ekle"_s.arg(o.name),
        [&](Layout &l, Page &pg) {
            objectsOf(pg, band).push_back(o);
            noteDataset(l, o.dataSetName);
        },
        after);
    return after.objects.first();
}

ObjectRef DesignDocument::addObject(ObjectKind kind, int band, const QPointF *pos)
{
    ReportObject o;
    o.kind = kind;
    o.className = objectClassName(kind);
    QString base;
    switch (kind) {
    case ObjectKind::Picture:
        base = u"Picture"_s;
        o.rect = QRectF(0, 0, 2.5 * UnitsPerCm, 2.5 * UnitsPerCm);
        break;
    case ObjectKind::Line:
        base = u"Line"_s;
        // Zero height makes the line horizontal.
        o.rect = QRectF(0, 0, 2.5 * UnitsPerCm, 0);
        break;
    case ObjectKind::Shape:
        base = u"Shape"_s;
        o.rect = QRectF(0, 0, 2.5 * UnitsPerCm, 1.5 * UnitsPerCm);
        o.properties.set(u"Shape"_s, u"skRectangle"_s);
        break;
    case ObjectKind::Rich:
        base = u"Rich"_s;
        o.rect = QRectF(0, 0, 5 * UnitsPerCm, 1 * UnitsPerCm);
        break;
    default:
        base = u"Memo"_s;
        // Kinds without a case of their own end up here too, so the kind and class set above are
        // replaced to match a memo.
        o.kind = ObjectKind::Memo;
        o.className = objectClassName(ObjectKind::Memo);
        o.rect = QRectF(0, 0, 2.5 * UnitsPerCm, 0.5 * UnitsPerCm);
        break;
    }
    o.name = uniqueName(base);
    return insertObject(o, band, pos);
}

ObjectRef DesignDocument::addFieldMemo(const QString &dataset, const QString &field, int band, const QPointF *pos)
{
    ReportObject o;
    o.kind = ObjectKind::Memo;
    o.className = objectClassName(ObjectKind::Memo);
    o.name = uniqueName(u"Memo"_s);
    o.rect = QRectF(0, 0, 2.5 * UnitsPerCm, 0.5 * UnitsPerCm);
    if (dataset.isEmpty()) {
        o.text = u'[' + field + u']'; // a variable
    } else {
        // insertObject() hands this name to noteDataset(), which adds it to the layout's dataset
        // list if that list is in use.
        o.dataSetName = dataset;
        o.dataField = field;
        o.text = fieldExpression(dataset, field);
    }
    return insertObject(o, band, pos);
}

bool DesignDocument::renameObject(const ObjectRef &ref, const QString &name)
{
    const ReportObject *o = object(ref);
    const QString n = name.trimmed();
    if (!o || n.isEmpty())
        return false;
    // The name it already has counts as success, without an undo step.
    if (n == o->name)
        return true;
    // A change of letter case alone, such as memo1 to Memo1, skips the test, because nameUsed()
    // would find the object itself.
    if (n.compare(o->name, Qt::CaseInsensitive) != 0 && nameUsed(n))
        return false;
    return change(u"Ad"_s, [&](Layout &, Page &pg) { objectsOf(pg, ref.band)[size_t(ref.index)].name = n; });
}

bool DesignDocument::nameUsed(const QString &name) const
{
    // Pages, bands and objects on all pages share one set of names, compared without regard to
    // case.
    const auto same = [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; };
    for (const Page &p : layout().pages) {
        if (same(p.name))
            return true;
        for (const Band &b : p.bands) {
            if (same(b.name))
                return true;
            for (const ReportObject &o : b.objects)
                if (same(o.name))
                    return true;
        }
        for (const ReportObject &o : p.objects)
            if (same(o.name))
                return true;
    }
    return false;
}

QString DesignDocument::uniqueName(const QString &base) const
{
    // Takes the lowest free number, so with Memo1 and Memo3 present the next one is Memo2.
    for (int n = 1;; ++n)
        if (const QString name = base + QString::number(n); !nameUsed(name))
            return name;
}

QString DesignDocument::fieldExpression(const QString &dataset, const QString &field)
{
    // Orders and Total give [Orders."Total"]. Both values go in with one arg() call, so a %2
    // inside the dataset name is not taken for a placeholder.
    return u"[%1.\"%2\"]"_s.arg(dataset, field);
}

QString DesignDocument::bandCaption(BandKind kind)
{
    // Has no default case, so a compiler that checks enum switches can report a kind added without
    // a caption.
    switch (kind) {
    case BandKind::ReportTitle:
        return u"Rapor Başlığı"_s;
    case BandKind::ReportSummary:
        return u"Rapor Özeti"_s;
    case BandKind::PageHeader:
        return u"Sayfa Başlığı"_s;
    case BandKind::PageFooter:
        return u"Sayfa Altı"_s;
    case BandKind::Header:
        return u"Başlık"_s;
    case BandKind::Footer:
        return u"Alt Bilgi"_s;
    case BandKind::MasterData:
        return u"Ana Veri"_s;
    case BandKind::DetailData:
        return u"Alt Veri"_s;
    case BandKind::SubdetailData:
        return u"Alt Alt Veri"_s;
    case BandKind::GroupHeader:
        return u"Grup Başlığı"_s;
    case BandKind::GroupFooter:
        return u"Grup Altı"_s;
    case BandKind::ColumnHeader:
        return u"Sütun Başlığı"_s;
    case BandKind::ColumnFooter:
        return u"Sütun Altı"_s;
    case BandKind::Child:
        return u"Ek Bant"_s;
    case BandKind::Overlay:
        return u"Katman"_s;
    case BandKind::Other:
        break;
    }
    return u"Bant"_s;
}

double DesignDocument::defaultBandHeight(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
    case BandKind::ReportSummary:
        return 1 * UnitsPerCm;
    case BandKind::MasterData:
    case BandKind::DetailData:
    case BandKind::SubdetailData:
        // The same 0.5 cm as a new memo's height, so a field placed at the top of a new data band
        // fills it exactly.
        return 0.5 * UnitsPerCm;
    default:
        return 0.6 * UnitsPerCm;
    }
}

} // namespace kv::report
