/*
 * Turns a layout and its data sources into prepared pages. The constructor sorts the bands of each
 * layout page into a plan and registers the aggregates it finds; run then walks the plans, and
 * runDataBand loops over rows, groups and nested details. printBand moves down the page: it counts
 * the row, lays the band out, breaks the page if needed and places the items at m_y. Expressions
 * evaluated on the way call back into field, variable and aggregate, so the current row, line
 * counters and totals must be set before a band is laid out.
 */
#include "report/Renderer.h"

#include "report/Barcode.h"
#include "report/DelphiStream.h"
#include "report/Formatting.h"
#include "report/LayoutXml.h"
#include "rtf/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv::report {

namespace {

// A runaway report (a huge row count, a band that never fits) stops here.
constexpr int MaxPages = 5000;
constexpr int MaxVirtualRows = 100000;

// An absent or empty property gives the fallback; text other than True, in upper or lower case,
// counts as false.
bool propertyTrue(const PropertyList &p, const QString &name, bool fallback)
{
    const QString v = p.value(name);
    if (v.isEmpty())
        return fallback;
    return v.compare(u"True"_s, Qt::CaseInsensitive) == 0;
}

bool isDataBand(const Band *b)
{
    return b && b->dataLevel() > 0;
}

// The position in this list is the shape number that goes into the prepared item and into saved
// reports, so the order must not change. An unknown or missing name gives 0, the rectangle.
int shapeIndex(const QString &name)
{
    static const QStringList names = {u"skRectangle"_s, u"skRoundRectangle"_s, u"skEllipse"_s, u"skTriangle"_s,
                                      u"skDiamond"_s,   u"skDiagonal1"_s,      u"skDiagonal2"_s};
    const qsizetype i = names.indexOf(name);
    return i < 0 ? 0 : int(i);
}

} // namespace

void Notes::add(const QString &text)
{
    if (m_seen.contains(text))
        return;
    m_seen.insert(text);
    m_list << text;
}

// One data band with the bands that belong to it. groupFooters has the same length as
// groupHeaders, so index k names the same group in both. The parent and detail pointers lead to
// objects owned by PagePlan::all, the band pointers into the layout.
struct Renderer::DataBandInfo
{
    const Band *band = nullptr;
    const Band *header = nullptr;
    const Band *footer = nullptr;
    std::vector<const Band *> groupHeaders; // outermost first
    std::vector<const Band *> groupFooters; // matching the headers, null where none
    std::vector<DataBandInfo *> details;
    DataBandInfo *parent = nullptr;
};

// The bands of one layout page sorted by role, built once by buildPlans and read on each run. The
// Band pointers hold as long as the layout's bands are neither moved nor removed.
struct Renderer::PagePlan
{
    const Page *page = nullptr;
    const Band *title = nullptr;
    const Band *summary = nullptr;
    const Band *pageHeader = nullptr;
    const Band *pageFooter = nullptr;
    const Band *columnHeader = nullptr;
    const Band *columnFooter = nullptr;
    const Band *overlay = nullptr;
    QImage backPicture; // read once, drawn on every page of the plan
    std::vector<std::unique_ptr<DataBandInfo>> all;
    std::vector<DataBandInfo *> masters;
    QHash<const Band *, const DataBandInfo *> related; // header, footer, group bands -> their data band
};

// An object between measuring and output. rect changes as the band stretches, while original keeps
// the designed place for deciding what lies below what; needed is the height the content asks for,
// growth the height gained.
struct Renderer::ObjOut
{
    const ReportObject *o = nullptr;
    QRectF rect;
    QRectF original;
    double needed = 0;
    double growth = 0;
    bool text = false;
    TextBlock block;
    std::shared_ptr<QTextDocument> document;
    QImage image;
    QString barcodeValue;
    unsigned fill = 0;
};

struct Renderer::BandOut
{
    double height = 0;
    std::vector<PreparedItem> items;
};

// Running totals of one aggregate call. Rows whose argument is null are left out of count, so AVG
// divides by the values seen and not by the rows.
struct Renderer::Accumulator
{
    double sum = 0;
    qint64 count = 0;
    QVariant min;
    QVariant max;
};

Renderer::Renderer(const Layout &layout, const SourceMap &sources, const VariableResolver &resolver,
                   Notes &notes, const QDateTime &now)
    : m_layout(layout), m_sources(sources), m_resolver(resolver), m_notes(notes), m_now(now),
      m_acc(new QHash<const AggregateCall *, Accumulator>)
{
    buildPlans();
}

Renderer::~Renderer()
{
    delete m_acc;
}

void Renderer::note(const QString &text)
{
    m_notes.add(text);
}

// Parses a text once per owner and hands out the cached result afterwards. Aggregates are tracked
// by the address of their call object, so evaluation must reach the same parsed expression that
// registerExpressions saw; parsing anew would lose the totals.
const Expression &Renderer::expression(const void *owner, const QString &text)
{
    const auto key = qMakePair(owner, text);
    auto it = m_expressions.find(key);
    if (it == m_expressions.end()) {
        it = m_expressions.insert(key, Expression::parse(text));
        if (it->usesVariable(u"TotalPages"_s) || it->usesVariable(u"TotalPages#"_s))
            m_needsTotalPages = true;
    }
    return *it;
}

// --- plan ---

void Renderer::buildPlans()
{
    for (const Page &page : m_layout.pages) {
        auto plan = std::make_unique<PagePlan>();
        plan->page = &page;
        if (!page.backPictureBlob.isEmpty() || !page.backPicture.isEmpty())
            if (!plan->backPicture.loadFromData(page.backPicture)) {
                const QString cls = delphi::pictureClassName(page.backPictureBlob);
                note(cls.isEmpty() ? u"'%1' sayfasının arka plan resmi okunamadı; basılmadı."_s.arg(page.name)
                                   : u"'%1' sayfasının arka plan resmi okunamadı (%2 biçimi); basılmadı."_s.arg(
                                         page.name, cls));
            }
        std::vector<const Band *> sorted;
        for (const Band &b : page.bands)
            sorted.push_back(&b);
        // A band's role depends on what stands above it: headers wait for the next data band,
        // footers look back to the last one. The stable sort keeps the layout's order for bands
        // with the same top.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Band *a, const Band *b) { return a->top < b->top; });

        const Band *pendingHeader = nullptr;
        std::vector<const Band *> pendingGroups;
        DataBandInfo *lastByLevel[4] = {nullptr, nullptr, nullptr, nullptr};
        DataBandInfo *lastData = nullptr;
        const auto setOnce = [](const Band *&slot, const Band *b) {
            if (!slot)
                slot = b;
        };
        for (const Band *b : sorted) {
            switch (b->kind) {
            case BandKind::ReportTitle:
                setOnce(plan->title, b);
                break;
            case BandKind::ReportSummary:
                setOnce(plan->summary, b);
                break;
            case BandKind::PageHeader:
                setOnce(plan->pageHeader, b);
                break;
            case BandKind::PageFooter:
                setOnce(plan->pageFooter, b);
                break;
            case BandKind::ColumnHeader:
                setOnce(plan->columnHeader, b);
                break;
            case BandKind::ColumnFooter:
                setOnce(plan->columnFooter, b);
                break;
            case BandKind::Overlay:
                setOnce(plan->overlay, b);
                break;
            case BandKind::Header:
                pendingHeader = b;
                break;
            case BandKind::GroupHeader:
                pendingGroups.push_back(b);
                break;
            case BandKind::MasterData:
            case BandKind::DetailData:
            case BandKind::SubdetailData: {
                int level = b->dataLevel();
                DataBandInfo *parent = nullptr;
                // Looks for the nearest open band of a lower level, so a subdetail under a master
                // with no detail between them hangs on the master. With no parent found, the band
                // is run as a master itself.
                for (int l = level - 1; l >= 1 && !parent; --l)
                    parent = lastByLevel[l];
                if (!parent)
                    level = 1;
                auto info = std::make_unique<DataBandInfo>();
                info->band = b;
                info->header = pendingHeader;
                info->groupHeaders = pendingGroups;
                info->groupFooters.assign(pendingGroups.size(), nullptr);
                info->parent = parent;
                pendingHeader = nullptr;
                pendingGroups.clear();
                DataBandInfo *raw = info.get();
                if (parent)
                    parent->details.push_back(raw);
                else
                    plan->masters.push_back(raw);
                if (raw->header)
                    plan->related.insert(raw->header, raw);
                for (const Band *g : raw->groupHeaders)
                    plan->related.insert(g, raw);
                lastByLevel[level] = raw;
                // A new band closes the deeper levels: after a second master, a subdetail can no
                // longer attach to a detail of the first.
                for (int l = level + 1; l < 4; ++l)
                    lastByLevel[l] = nullptr;
                lastData = raw;
                plan->all.push_back(std::move(info));
                break;
            }
            case BandKind::Footer:
                // Footers close from the inside out. After a master and its detail, the first
                // footer goes to the detail; the second finds that place taken and goes to the
                // master.
                for (DataBandInfo *p = lastData; p; p = p->parent)
                    if (!p->footer) {
                        p->footer = b;
                        plan->related.insert(b, p);
                        break;
                    }
                break;
            case BandKind::GroupFooter: {
                bool placed = false;
                // Group footers fill from the innermost group outwards: with groups 0 and 1, the
                // first footer goes to 1 and the next to 0. When the last data band has no open
                // place, its parents are tried.
                for (DataBandInfo *p = lastData; p && !placed; p = p->parent)
                    for (size_t k = p->groupFooters.size(); k-- > 0;)
                        if (!p->groupFooters[k]) {
                            p->groupFooters[k] = b;
                            plan->related.insert(b, p);
                            placed = true;
                            break;
                        }
                break;
            }
            case BandKind::Child:
            case BandKind::Other:
                break;
            }
        }
        registerExpressions(*plan);
        m_plans.push_back(std::move(plan));
    }
}

// Chooses the data band whose rows feed an aggregate that names no band. A data band feeds itself,
// a header, footer or group band uses its own data band, and bands tied to none, such as the
// title, fall back to the first master.
const Band *Renderer::defaultAggregateBand(const PagePlan &plan, const Band *band, int depth) const
{
    if (!band || depth > 8) // objects on the page itself, or a loop of child bands
        return plan.masters.empty() ? nullptr : plan.masters.front()->band;
    if (isDataBand(band))
        return band;
    if (const DataBandInfo *info = plan.related.value(band))
        return info->band;
    // A child band counts for the band it follows.
    for (const Band &b : plan.page->bands)
        if (!b.childName.isEmpty() && b.childName.compare(band->name, Qt::CaseInsensitive) == 0 && &b != band)
            return defaultAggregateBand(plan, &b, depth + 1);
    return plan.masters.empty() ? nullptr : plan.masters.front()->band;
}

// Finds aggregates before rows are read, since accumulate adds to registered calls alone. Each is
// filed by its target band, whose rows it counts, and by the band that prints it, which clears it
// afterwards. A call naming a band the page lacks gets no target, and aggregate then notes it or
// leaves the answer to the fallback.
void Renderer::registerExpressions(PagePlan &plan)
{
    const auto registerIn = [&](const Band *band, const void *owner, const QString &text) {
        const Expression &e = expression(owner, text);
        for (const auto &agg : e.aggregates()) {
            const Band *target = agg->band.isEmpty() ? defaultAggregateBand(plan, band) : plan.page->band(agg->band);
            if (!target)
                continue;
            m_aggregateTarget.insert(agg.get(), target);
            m_aggregatesByTarget[target].push_back(agg.get());
            if (band)
                m_aggregatesByOwner[band].push_back(agg.get());
        }
    };
    const auto registerObject = [&](const Band *band, const ReportObject &o) {
        if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo || o.kind == ObjectKind::Other) {
            if (propertyTrue(o.properties, u"AllowExpressions"_s, true)) {
                // The delimiters and the owner have to match those in memoText, or the printed
                // text would be parsed into new call objects without totals.
                const QStringList delims = o.property(u"ExpressionDelimiters"_s, u"[,]"_s).split(u',');
                for (const TextPart &p : splitExpressions(o.text, delims.value(0), delims.value(1)))
                    if (p.isExpression)
                        registerIn(band, &o, p.text);
            }
        }
        const QString cond = o.property(u"Highlight.Condition"_s);
        if (!cond.isEmpty())
            registerIn(band, &o, cond);
    };
    for (const Band &b : plan.page->bands) {
        for (const ReportObject &o : b.objects)
            registerObject(&b, o);
        if (!b.condition.isEmpty())
            registerIn(&b, &b, b.condition);
        const QString filter = b.property(u"Filter"_s);
        if (!filter.isEmpty())
            registerIn(&b, &b, filter);
    }
    for (const ReportObject &o : plan.page->objects)
        registerObject(nullptr, o);
}

// --- expression context ---

QVariant Renderer::field(const QString &dataset, const QString &fieldName)
{
    // Datasets are looked up by folded name, so the map must have been filled with folded keys.
    // The value comes from the source's current row, which runDataBand sets.
    const auto source = m_sources.value(dataset.trimmed().toCaseFolded());
    if (!source) {
        note(u"'%1' veri kümesi bağlı değil; alanları boş basıldı."_s.arg(dataset.trimmed()));
        return {};
    }
    if (!source->hasField(fieldName)) {
        note(u"'%1' veri kümesinde '%2' alanı yok."_s.arg(dataset.trimmed(), fieldName));
        return {};
    }
    return source->value(fieldName);
}

// Names are tried in a fixed order: the built-in ones, the layout's variables, then the resolver.
// A layout variable called Date is therefore not reached.
QVariant Renderer::variable(const QString &name)
{
    const QString n = name.trimmed();
    const QString key = n.toLower();
    // The page being filled is the last in the list, so the size is its number counted from 1,
    // running on across layout pages.
    if (key == u"page"_s || key == u"page#"_s)
        return qint64(m_pages.size());
    if (key == u"totalpages"_s || key == u"totalpages#"_s)
        return qint64(m_totalPages);
    if (key == u"line"_s)
        return m_line;
    if (key == u"line#"_s)
        return m_lineAll;
    if (key == u"date"_s)
        return m_now.date();
    if (key == u"time"_s)
        return m_now.time();
    if (key == u"now"_s)
        return m_now;
    if (const Variable *v = m_layout.variable(n)) {
        if (!v->hasValue || v->value.trimmed().isEmpty())
            return {};
        // A variable that refers to itself, directly or through others, would recurse without end.
        // Nesting may go 17 deep before the note is written and an empty value returned.
        if (m_variableDepth > 16) {
            note(u"'%1' değişkeni kendine dayanıyor."_s.arg(n));
            return {};
        }
        ++m_variableDepth;
        const QVariant out = expression(&m_layout, v->value).evaluate(*this);
        --m_variableDepth;
        return out;
    }
    if (m_resolver) {
        if (auto answer = m_resolver(n))
            return *answer;
    }
    note(u"Bilinmeyen ad: '%1'"_s.arg(n));
    return {};
}

// Reads the totals as they stand at this moment and adds nothing. With no rows counted, SUM, COUNT
// and AVG give 0, while MIN and MAX give an empty value. A function name not tested here is
// answered as MAX.
std::optional<QVariant> Renderer::aggregate(const AggregateCall &call)
{
    if (!m_aggregateTarget.contains(&call)) {
        if (call.fallback)
            return std::nullopt;
        note(u"%1 için '%2' bandı bulunamadı."_s.arg(call.function, call.band));
        return QVariant();
    }
    const Accumulator a = m_acc->value(&call);
    if (call.function == u"SUM"_s)
        return QVariant(a.sum);
    if (call.function == u"COUNT"_s)
        return QVariant(a.count);
    if (call.function == u"AVG"_s)
        return a.count ? QVariant(a.sum / double(a.count)) : QVariant(0.0);
    if (call.function == u"MIN"_s)
        return a.min;
    return a.max;
}

// Adds the current row to the aggregates that target this band. With arguments 10, null and 20 the
// null is skipped: sum 30, count 2, average 15.
void Renderer::accumulate(const Band *band)
{
    const auto it = m_aggregatesByTarget.constFind(band);
    if (it == m_aggregatesByTarget.constEnd())
        return;
    for (const AggregateCall *call : *it) {
        Accumulator &a = (*m_acc)[call];
        if (!call->argument) {
            ++a.count;
            continue;
        }
        const QVariant v = call->evaluateArgument(*this);
        if (!v.isValid() || v.isNull())
            continue;
        ++a.count;
        a.sum += toNumber(v);
        // Two dates are compared as dates, then numbers as numbers if either side is numeric, and
        // the rest as text. As text, 10 would come before 9.
        const auto less = [](const QVariant &x, const QVariant &y) {
            if (isTemporal(x) && isTemporal(y))
                return toDateTime(x) < toDateTime(y);
            if (isNumeric(x) || isNumeric(y))
                return toNumber(x) < toNumber(y);
            return QString::compare(valueText(x), valueText(y)) < 0;
        };
        if (!a.min.isValid() || less(v, a.min))
            a.min = v;
        if (!a.max.isValid() || less(a.max, v))
            a.max = v;
    }
}

// Run after a band is printed, so its totals start again from nothing: a group footer clears its
// sums for the next group. Calls with the bit of value 2 set in flags keep theirs.
void Renderer::resetAggregates(const Band *band)
{
    if (isDataBand(band))
        return; // a total inside the data band itself runs on
    const auto it = m_aggregatesByOwner.constFind(band);
    if (it == m_aggregatesByOwner.constEnd())
        return;
    for (const AggregateCall *call : *it)
        if (!(call->flags & 2))
            m_acc->remove(call);
}

// --- running ---

std::vector<PreparedPageData> Renderer::run(int totalPages)
{
    // State from an earlier run is dropped first, so run can be called again, for instance with
    // the page total that a first pass gave. The plans and parsed expressions are kept.
    m_pages.clear();
    m_acc->clear();
    m_totalPages = totalPages;
    m_line = m_lineAll = 0;
    m_lineAllByBand.clear();
    m_stopped = false;
    for (const auto &plan : m_plans)
        runTemplate(*plan);
    return std::move(m_pages);
}

void Renderer::runTemplate(const PagePlan &plan)
{
    if (m_stopped)
        return;
    m_plan = &plan;
    m_reprint.clear();
    // Taken before startPage adds a page, so it is the index of this plan's first page: with 2
    // pages done it is 2.
    m_templateFirstPage = int(m_pages.size());
    startPage(true);
    for (const DataBandInfo *master : plan.masters) {
        if (m_stopped)
            break;
        runDataBand(*master);
    }
    if (plan.summary && !m_stopped)
        printBand(plan.summary);
    finishPage(true);
}

// True when each direct detail has a bound source with no rows; a band without details is not
// called empty. An unbound detail counts as not empty, so the row above it still prints. The
// caller sets the current row first, so a source that depends on it can answer for that row.
bool Renderer::detailsEmpty(const DataBandInfo &info)
{
    if (info.details.empty())
        return false;
    for (const DataBandInfo *d : info.details) {
        const auto src = m_sources.value(d->band->dataSetName.trimmed().toCaseFolded());
        if (!src || src->rowCount() > 0)
            return false;
    }
    return true;
}

// Prints a data band for its rows and calls itself for the details under each one. The order for a
// row is filter, empty-detail check, footers of closed groups, header, group headers, the band,
// then its details; the remaining footers follow after the last row.
void Renderer::runDataBand(const DataBandInfo &info)
{
    const Band *band = info.band;
    if (!band->visible)
        return;
    const QString dsName = band->dataSetName.trimmed();
    std::shared_ptr<DataSource> src;
    int virtualRows = 0;
    if (!dsName.isEmpty()) {
        src = m_sources.value(dsName.toCaseFolded());
        if (!src) {
            note(u"'%1' veri kümesi bağlı değil; '%2' bandı basılmadı."_s.arg(dsName, band->name));
            return;
        }
    } else {
        virtualRows = qBound(0, band->property(u"RowCount"_s).toInt(), MaxVirtualRows);
        if (virtualRows == 0)
            return;
    }
    const auto rowCount = [&] { return src ? src->rowCount() : virtualRows; };
    const QString filter = band->property(u"Filter"_s).trimmed();
    const bool printIfDetailEmpty = propertyTrue(band->properties, u"PrintIfDetailEmpty"_s, false);
    const size_t groups = info.groupHeaders.size();
    std::vector<QVariant> groupValues(groups);
    bool first = true;
    int lastRow = -1;
    qint64 line = 0;
    // Marks where this band's entries in m_reprint begin, so nested bands can add theirs and drop
    // them without touching those of the bands above.
    const size_t reprintBase = m_reprint.size();

    // Prints group footers from the innermost out to index from. A header leaves m_reprint after
    // its footer is printed, so a page break before the footer still repeats it.
    const auto closeGroups = [&](size_t from) {
        for (size_t k = groups; k-- > from;) {
            if (info.groupFooters[k])
                printBand(info.groupFooters[k]);
            if (m_reprint.size() > reprintBase && m_reprint.back() == info.groupHeaders[k])
                m_reprint.pop_back();
        }
    };

    for (int i = 0; i < rowCount() && !m_stopped; ++i) {
        if (src)
            src->setCurrentRow(i);
        if (!filter.isEmpty() && !isTrue(expression(band, filter).evaluate(*this)))
            continue;
        if (!printIfDetailEmpty && detailsEmpty(info))
            continue;
        // The outermost group whose condition changed with this row.
        std::vector<QVariant> values(groups);
        // The value groups means no change. A change in an outer group carries the inner ones with
        // it: if group 0 of 2 changes, changed is 0 and both are closed and opened again, even if
        // the inner value stayed the same. The first printed row opens them all.
        size_t changed = groups;
        for (size_t k = 0; k < groups; ++k) {
            values[k] = expression(info.groupHeaders[k], info.groupHeaders[k]->condition).evaluate(*this);
            // The type is compared as well because QVariant can treat values of different types as
            // equal, such as integer 1 and double 1.0.
            if (changed == groups && (first || values[k] != groupValues[k] ||
                                      values[k].typeId() != groupValues[k].typeId()))
                changed = k;
        }
        if (!first && changed < groups) {
            // Group footers show the group's last row.
            if (src)
                src->setCurrentRow(lastRow);
            closeGroups(changed);
            if (src)
                src->setCurrentRow(i);
        }
        // The header waits for the first row that passes the checks, so a band with no such row
        // prints neither header nor footer.
        if (first) {
            if (info.header) {
                printBand(info.header);
                // Added after printing, or a page break caused by the header itself would print it
                // twice.
                if (propertyTrue(info.header->properties, u"ReprintOnNewPage"_s, false))
                    m_reprint.push_back(info.header);
            }
        }
        for (size_t k = changed; k < groups; ++k) {
            groupValues[k] = values[k];
            printBand(info.groupHeaders[k]);
            if (propertyTrue(info.groupHeaders[k]->properties, u"ReprintOnNewPage"_s, false))
                m_reprint.push_back(info.groupHeaders[k]);
        }
        // m_line restarts with each call, m_lineAll runs on through the report. Two masters with 2
        // details each number the details 1, 2, 1, 2 and 1, 2, 3, 4.
        m_line = ++line;
        m_lineAll = ++m_lineAllByBand[band];
        printBand(band, 0, true);
        for (const DataBandInfo *detail : info.details) {
            runDataBand(*detail);
            // The details have overwritten both counters; what prints after them goes by this
            // band's row again.
            m_line = line;
            m_lineAll = m_lineAllByBand.value(band);
        }
        first = false;
        lastRow = i;
    }
    if (first)
        return;
    // Rows skipped at the end have moved the source on, and the footers must show the last printed
    // row.
    if (src && src->currentRow() != lastRow)
        src->setCurrentRow(lastRow);
    closeGroups(0);
    if (info.footer)
        printBand(info.footer);
    // Dropped after the footer, so that a page break in front of it still repeats the header.
    m_reprint.resize(reprintBase);
}

// Opens a page and prints what belongs at its top. m_inPageStart is set meanwhile, which stops
// printBand from breaking the page; otherwise a tall header would start pages over and over, and
// m_reprint could change during the loop over it.
void Renderer::startPage(bool first)
{
    const Page &page = *m_plan->page;
    PreparedPageData p;
    p.sizeMm = QSizeF(page.paperWidth, page.paperHeight);
    if (!m_plan->backPicture.isNull()) {
        // Behind everything: first on the page, stretched over the area within the margins.
        PreparedItem back;
        back.kind = PreparedItem::Image;
        back.rect = back.imageRect =
            QRectF(QPointF(page.leftMargin, page.topMargin) * UnitsPerMm,
                   QPointF(page.paperWidth - page.rightMargin, page.paperHeight - page.bottomMargin) * UnitsPerMm);
        back.image = m_plan->backPicture;
        p.items.push_back(std::move(back));
    }
    m_pages.push_back(std::move(p));
    m_y = page.topMargin * UnitsPerMm;
    // Room for the footers is held back by their designed height. With heights of 20 and 10, bands
    // must end 30 units above the bottom margin.
    double reserved = 0;
    if (m_plan->pageFooter && m_plan->pageFooter->visible)
        reserved += m_plan->pageFooter->height;
    if (m_plan->columnFooter && m_plan->columnFooter->visible)
        reserved += m_plan->columnFooter->height;
    m_bodyBottom = (page.paperHeight - page.bottomMargin) * UnitsPerMm - reserved;
    m_pageHasContent = false;
    m_dataOnPage = false;
    m_inPageStart = true;

    const double left = page.leftMargin * UnitsPerMm;
    if (m_plan->overlay && m_plan->overlay->visible)
        placeAt(layoutBand(*m_plan->overlay), left + m_plan->overlay->left, m_y);
    if (!page.objects.empty()) {
        BandOut out;
        for (const ReportObject &o : page.objects)
            if (o.visible)
                emitItems(prepareObject(o), out.items);
        placeAt(out, left, m_y);
    }
    const bool titleFirst = propertyTrue(page.properties, u"TitleBeforeHeader"_s, true);
    if (first && titleFirst && m_plan->title)
        printBand(m_plan->title);
    if (m_plan->pageHeader && (!first || propertyTrue(m_plan->pageHeader->properties, u"PrintOnFirstPage"_s, true)))
        printBand(m_plan->pageHeader);
    if (first && !titleFirst && m_plan->title)
        printBand(m_plan->title);
    if (m_plan->columnHeader)
        printBand(m_plan->columnHeader);
    for (const Band *h : m_reprint)
        printBand(h);
    m_inPageStart = false;
    // Bands printed during the page start do not mark content. The title is marked here, so that a
    // band too tall for the space below it moves to the next page.
    if (first && m_plan->title)
        m_pageHasContent = true;
}

// The column footer goes right below the last band, the page footer against the bottom margin,
// using its height after layout. When a plan has a single page, PrintOnSinglePage overrides a ban
// from the first-page or last-page setting.
void Renderer::finishPage(bool last)
{
    const Page &page = *m_plan->page;
    const double left = page.leftMargin * UnitsPerMm;
    m_inPageStart = true;
    if (m_plan->columnFooter && m_plan->columnFooter->visible)
        placeAt(layoutBand(*m_plan->columnFooter), left + m_plan->columnFooter->left, m_y);
    if (const Band *footer = m_plan->pageFooter; footer && footer->visible) {
        const bool firstPage = int(m_pages.size()) - 1 == m_templateFirstPage;
        bool print = true;
        if (firstPage && !propertyTrue(footer->properties, u"PrintOnFirstPage"_s, true))
            print = false;
        if (last && !propertyTrue(footer->properties, u"PrintOnLastPage"_s, true))
            print = false;
        if (firstPage && last && propertyTrue(footer->properties, u"PrintOnSinglePage"_s, false))
            print = true;
        if (print) {
            const BandOut out = layoutBand(*footer);
            placeAt(out, left + footer->left, (page.paperHeight - page.bottomMargin) * UnitsPerMm - out.height);
            // Clears the footer's totals once they are printed; a footer that is held back keeps
            // them for the next page.
            resetAggregates(footer);
        }
    }
    m_inPageStart = false;
}

// Ends the current page and opens the next, or stops the report at MaxPages. Callers must look at
// m_stopped afterwards, as no page is added in that case.
void Renderer::newPage()
{
    if (int(m_pages.size()) >= MaxPages) {
        if (!m_stopped)
            note(u"Rapor %1 sayfada kesildi."_s.arg(MaxPages));
        m_stopped = true;
        return;
    }
    finishPage(false);
    startPage(false);
}

// Prints a band at m_y and moves m_y past it, breaking the page first if the band does not fit.
// runDataBand sets countsRow for data bands, whose row must enter the totals; childDepth ends a
// loop of child bands after 8 steps.
void Renderer::printBand(const Band *band, int childDepth, bool countsRow)
{
    if (!band || !band->visible || m_stopped)
        return;
    const bool pageBand = band->kind == BandKind::PageHeader || band->kind == BandKind::ColumnHeader ||
                          band->kind == BandKind::ReportTitle;
    // The band's own page break is skipped while no data is on the page, so the first data band
    // does not leave a page with headers alone behind.
    if (band->startNewPage && m_dataOnPage && !m_inPageStart)
        newPage();
    if (m_stopped)
        return;
    // A data row counts in the totals before it is laid out (a total in the band
    // itself runs on), but after the page it leaves has had its footer.
    std::vector<std::pair<const AggregateCall *, std::optional<Accumulator>>> before;
    // The old totals are kept so the row can be taken back. If the sum is 100 and the row adds 10,
    // the band is laid out with 110; when it does not fit, 100 is restored for the footer of the
    // page it leaves, and the 10 is added again on the new page.
    if (countsRow) {
        for (const AggregateCall *call : m_aggregatesByTarget.value(band)) {
            const auto it = m_acc->constFind(call);
            before.emplace_back(call, it == m_acc->constEnd() ? std::nullopt : std::optional<Accumulator>(*it));
        }
        accumulate(band);
    }
    BandOut out = layoutBand(*band);
    // m_pageHasContent lets a band taller than a whole page print on a fresh page instead of
    // breaking again and again. The 0.01 allows for rounding.
    if (!m_inPageStart && m_pageHasContent && m_y + out.height > m_bodyBottom + 0.01) {
        for (const auto &[call, acc] : before) {
            if (acc)
                m_acc->insert(call, *acc);
            else
                m_acc->remove(call);
        }
        newPage();
        if (m_stopped)
            return;
        if (countsRow)
            accumulate(band);
        out = layoutBand(*band); // page numbers may have changed
    }
    placeAt(out, m_plan->page->leftMargin * UnitsPerMm + band->left, m_y);
    m_y += out.height;
    if (!m_inPageStart) {
        m_pageHasContent = true;
        if (!pageBand)
            m_dataOnPage = true;
    }
    resetAggregates(band);
    if (!band->childName.isEmpty() && childDepth < 8) {
        const Band *child = m_plan->page->band(band->childName);
        if (child && child != band)
            printBand(child, childDepth + 1);
    }
}

void Renderer::placeAt(const BandOut &out, double x, double y)
{
    PreparedPageData &page = m_pages.back();
    const QPointF d(x, y);
    for (PreparedItem it : out.items) {
        it.rect.translate(d);
        it.p1 += d;
        it.p2 += d;
        it.imageRect.translate(d);
        page.items.push_back(std::move(it));
    }
}

// --- objects ---

QString Renderer::memoText(const ReportObject &o)
{
    QString text = o.text;
    if (text.isEmpty() && !o.dataField.isEmpty())
        text = u"[%1.\"%2\"]"_s.arg(o.dataSetName, o.dataField);
    if (!propertyTrue(o.properties, u"AllowExpressions"_s, true))
        return text;
    const QStringList delims = o.property(u"ExpressionDelimiters"_s, u"[,]"_s).split(u',');
    const bool hideZeros = propertyTrue(o.properties, u"HideZeros"_s, false);
    QString out;
    for (const TextPart &p : splitExpressions(text, delims.value(0), delims.value(1))) {
        if (!p.isExpression) {
            out += p.text;
            continue;
        }
        const QVariant v = expression(&o, p.text).evaluate(*this);
        if (hideZeros && isNumeric(v) && v.toDouble() == 0)
            continue;
        out += o.displayFormat.isSet() ? formatDisplay(v, o.displayFormat) : valueText(v);
    }
    return out;
}

// Evaluates an object for the current row and measures it; nothing is placed yet. Text and rich
// text get needed, the height with gaps, which layoutBand uses for stretching.
Renderer::ObjOut Renderer::prepareObject(const ReportObject &o)
{
    ObjOut x;
    x.o = &o;
    x.rect = x.original = o.rect;
    x.fill = toRgba(o.fillColor);
    switch (o.kind) {
    case ObjectKind::Memo:
    case ObjectKind::SysMemo: {
        x.text = true;
        TextBlock &b = x.block;
        b.font = o.font;
        b.hAlign = o.hAlign;
        b.vAlign = o.vAlign;
        b.wordWrap = o.wordWrap;
        b.gapX = o.gapX;
        b.gapY = o.gapY;
        b.lineSpacing = parseNumber(o.property(u"LineSpacing"_s), 2);
        QString text = memoText(o);
        // CR LF is replaced before a lone CR, or one line end would become two.
        text.replace(u"\r\n"_s, u"\n"_s);
        text.replace(u'\r', u'\n');
        if (o.allowHtml)
            parseHtmlText(text, &b.text, &b.runs);
        else
            b.text = text;
        const QString cond = o.property(u"Highlight.Condition"_s);
        if (!cond.isEmpty() && isTrue(expression(&o, cond).evaluate(*this))) {
            if (propertyTrue(o.properties, u"Highlight.ApplyFont"_s, true)) {
                const auto take = [&](const QString &name, int fallback) {
                    const QString v = o.property(name);
                    return v.isEmpty() ? fallback : parseInt(v, fallback);
                };
                b.font.color = take(u"Highlight.Font.Color"_s, b.font.color);
                b.font.style = take(u"Highlight.Font.Style"_s, b.font.style) & 15;
                b.font.height = take(u"Highlight.Font.Height"_s, b.font.height);
                b.font.name = o.property(u"Highlight.Font.Name"_s, b.font.name);
            }
            if (propertyTrue(o.properties, u"Highlight.ApplyFill"_s, true)) {
                const QString fill = o.property(u"Highlight.Fill.BackColor"_s, o.property(u"Highlight.Color"_s));
                if (!fill.isEmpty())
                    x.fill = toRgba(parseInt(fill, ColorNone));
            }
        }
        if (propertyTrue(o.properties, u"AutoWidth"_s, false)) {
            b.wordWrap = false;
            const double w = textNaturalWidth(b) + 2 * b.gapX;
            // The box grows or shrinks from the aligned edge: right-aligned text keeps its right
            // edge, centred text its middle. Wrapping is off, so the width is that of the unbroken
            // text.
            if (b.hAlign == HAlign::Right)
                x.rect.setLeft(x.rect.right() - w);
            else if (b.hAlign == HAlign::Center)
                x.rect = QRectF(x.rect.center().x() - w / 2, x.rect.top(), w, x.rect.height());
            else
                x.rect.setWidth(w);
        }
        // Depends on the final width and font, so the highlight and AutoWidth steps have to come
        // first.
        x.needed = textHeight(b, x.rect.width() - 2 * b.gapX) + 2 * b.gapY;
        break;
    }
    case ObjectKind::Rich: {
        auto doc = std::make_shared<QTextDocument>();
        doc->documentLayout()->setPaintDevice(layoutDevice());
        doc->setDocumentMargin(0);
        QString warning;
        if (!o.rtf.isEmpty()) {
            kv::readRtf(o.rtf, doc.get(), &warning);
        } else if (!o.dataField.isEmpty()) {
            // Rich text from a field: a text column holds RTF already decoded.
            const QVariant v = field(o.dataSetName, o.dataField);
            if (v.typeId() == QMetaType::QByteArray)
                kv::readRtf(v.toByteArray(), doc.get(), &warning);
            else if (!v.isNull())
                kv::readRtf(v.toString(), doc.get(), &warning);
        }
        // Placeholders in the rich text are filled in place, keeping their formatting.
        const QString raw = doc->toRawText();
        struct Hit
        {
            qsizetype start, end;
            QString value;
        };
        std::vector<Hit> hits;
        qsizetype pos = 0;
        for (const TextPart &p : splitExpressions(raw)) {
            if (!p.isExpression) {
                pos += p.text.size();
                continue;
            }
            // The 2 stands for the opening and closing bracket, which the part's text leaves out.
            // With the raw text A[B]C the hit runs from 1 to 4.
            const qsizetype len = p.text.size() + 2;
            const QString expr = QString(p.text).replace(QChar::ParagraphSeparator, u' ');
            hits.push_back({pos, pos + len, valueText(expression(&o, expr).evaluate(*this))});
            pos += len;
        }
        // From back to front, as replacing a later hit leaves the earlier positions valid.
        for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
            QTextCursor c(doc.get());
            c.setPosition(int(it->start));
            c.setPosition(int(it->end), QTextCursor::KeepAnchor);
            c.insertText(it->value);
        }
        doc->setTextWidth(qMax(1.0, o.rect.width() - 2 * o.gapX));
        x.needed = doc->size().height() + 2 * o.gapY;
        x.document = doc;
        break;
    }
    case ObjectKind::Picture: {
        QByteArray bytes = o.picture;
        if (bytes.isEmpty() && !o.dataField.isEmpty()) {
            const QVariant v = field(o.dataSetName, o.dataField);
            bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toLatin1();
        }
        // An unreadable picture and a blob that gave no picture bytes are reported alike. An
        // object with no data at all passes without a note.
        if ((!bytes.isEmpty() && !x.image.loadFromData(bytes)) || (bytes.isEmpty() && !o.pictureBlob.isEmpty())) {
            // Which library wrote it tells the user where the picture came from.
            const QString cls = delphi::pictureClassName(o.pictureBlob);
            note(cls.isEmpty() ? u"'%1' resmi okunamadı; basılmadı."_s.arg(o.name)
                               : u"'%1' resmi okunamadı (%2 biçimi); basılmadı."_s.arg(o.name, cls));
        }
        break;
    }
    case ObjectKind::Barcode: {
        // The value as the layout binds it: an expression, else the text with its [...] parts or the field.
        const QString expr = o.property(u"Expression"_s);
        x.barcodeValue = expr.trimmed().isEmpty() ? memoText(o) : valueText(expression(&o, expr).evaluate(*this));
        break;
    }
    case ObjectKind::Line:
    case ObjectKind::Shape:
        break;
    case ObjectKind::Other:
        note(u"'%1' nesneleri desteklenmiyor; basılmadı."_s.arg(o.className));
        break;
    }
    return x;
}

// Order in the list is paint order: fill, content, frame. Lines and shapes return early, since
// their single item carries the frame itself.
void Renderer::emitItems(const ObjOut &x, std::vector<PreparedItem> &items)
{
    const ReportObject &o = *x.o;
    switch (o.kind) {
    case ObjectKind::Line: {
        PreparedItem it;
        it.kind = PreparedItem::Line;
        it.rect = x.rect;
        it.p1 = x.rect.topLeft();
        // Built from width and height, which may be negative: a rectangle at 10, 20 with size 30 x
        // -5 gives a line rising to 40, 15.
        it.p2 = x.rect.topLeft() + QPointF(x.rect.width(), x.rect.height());
        it.frame = o.frame;
        items.push_back(std::move(it));
        return;
    }
    case ObjectKind::Shape: {
        PreparedItem it;
        it.kind = PreparedItem::Shape;
        it.rect = x.rect;
        it.fill = x.fill;
        it.frame = o.frame;
        it.shape = shapeIndex(o.property(u"Shape"_s));
        items.push_back(std::move(it));
        return;
    }
    default:
        break;
    }
    if (x.fill) {
        PreparedItem fill;
        fill.kind = PreparedItem::Box;
        fill.rect = x.rect;
        fill.fill = x.fill;
        items.push_back(std::move(fill));
    }
    if (x.text && !x.block.text.isEmpty()) {
        PreparedItem t;
        t.kind = PreparedItem::Text;
        t.rect = x.rect;
        t.text = x.block;
        items.push_back(std::move(t));
    } else if (x.document) {
        PreparedItem r;
        r.kind = PreparedItem::Rich;
        r.rect = x.rect;
        r.document = x.document;
        r.gapX = o.gapX;
        r.gapY = o.gapY;
        items.push_back(std::move(r));
    } else if (o.kind == ObjectKind::Barcode) {
        const QString reason = appendBarcode(o, x.barcodeValue, x.rect, items);
        if (!reason.isEmpty())
            note(u"'%1' barkodu çizilemedi: %2"_s.arg(o.name, reason));
    } else if (!x.image.isNull()) {
        PreparedItem im;
        im.kind = PreparedItem::Image;
        im.rect = x.rect;
        im.image = x.image;
        const QSizeF natural(x.image.width(), x.image.height());
        QSizeF size = natural;
        if (propertyTrue(o.properties, u"Stretched"_s, true)) {
            size = x.rect.size();
            // An image of 200 x 100 in a square of 100 becomes 100 x 50. Without Stretched, one
            // pixel takes one unit.
            if (propertyTrue(o.properties, u"KeepAspectRatio"_s, true) && !natural.isEmpty())
                size = natural.scaled(x.rect.size(), Qt::KeepAspectRatio);
        }
        QPointF at = x.rect.topLeft();
        if (propertyTrue(o.properties, u"Center"_s, false))
            at = x.rect.center() - QPointF(size.width() / 2, size.height() / 2);
        im.imageRect = QRectF(at, size);
        items.push_back(std::move(im));
    }
    // The frame goes over the content.
    if (o.frame.sides) {
        PreparedItem box;
        box.kind = PreparedItem::Box;
        box.rect = x.rect;
        box.frame = o.frame;
        items.push_back(std::move(box));
    }
}

// Works in band coordinates and in fixed steps: measure, grow, push down, find the height, then
// align. The last steps need the final height, so the order must stay. The band does not get lower
// than its designed height.
Renderer::BandOut Renderer::layoutBand(const Band &band)
{
    std::vector<ObjOut> objs;
    for (const ReportObject &o : band.objects)
        if (o.visible)
            objs.push_back(prepareObject(o));
    double height = band.height;
    if (band.stretched) {
        for (ObjOut &x : objs) {
            const bool stretchable = x.text || x.document;
            if (!stretchable || x.o->stretchMode == StretchMode::DontStretch)
                continue;
            // ActualHeight may also shrink the object; the other modes do not go below its
            // designed height. A height of 20 with 35 needed gives a growth of 15.
            const double h = x.o->stretchMode == StretchMode::ActualHeight ? x.needed : qMax(x.needed, x.rect.height());
            x.growth = h - x.rect.height();
            x.rect.setHeight(h);
        }
        // Objects below a grown one move down with it.
        std::vector<double> shift(objs.size(), 0);
        // Positions are compared as designed, since rect has already changed. An object moves by
        // the largest growth above it and not by the sum: under two neighbours growing by 10 and
        // 15 it moves down 15.
        for (size_t i = 0; i < objs.size(); ++i) {
            const QRectF a = objs[i].original.normalized();
            for (size_t j = 0; j < objs.size(); ++j) {
                if (i == j || objs[j].growth <= 0)
                    continue;
                const QRectF s = objs[j].original.normalized();
                const bool below = a.top() >= s.bottom() - 0.01;
                const bool overlaps = a.left() < s.right() && s.left() < a.right();
                if (below && overlaps)
                    shift[i] = qMax(shift[i], objs[j].growth);
            }
        }
        for (size_t i = 0; i < objs.size(); ++i)
            objs[i].rect.translate(0, shift[i]);
        for (const ObjOut &x : objs)
            height = qMax(height, x.rect.normalized().bottom());
        // Has to wait for the band height, as MaxHeight objects reach down to the band's end.
        for (ObjOut &x : objs)
            if ((x.text || x.document) && x.o->stretchMode == StretchMode::MaxHeight)
                x.rect.setHeight(qMax(x.rect.height(), height - x.rect.top()));
    }
    // Runs for bands that do not stretch as well; there the height is the designed one.
    for (ObjOut &x : objs) {
        if (x.o->align == BandAlign::Bottom)
            x.rect.moveTop(height - x.rect.height());
        else if (x.o->align == BandAlign::Client)
            x.rect = QRectF(x.rect.left(), 0, x.rect.width(), height);
    }
    BandOut out;
    out.height = qMax(0.0, height);
    for (const ObjOut &x : objs)
        emitItems(x, out.items);
    return out;
}

} // namespace kv::report
