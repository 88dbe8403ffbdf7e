#pragma once

// The band engine: runs a layout over its bound data and makes the pages.
// Used by Engine::prepare(); one Renderer per prepare, run once or twice (the
// second time when texts show the total page count).

#include "report/DataSource.h"
#include "report/Expression.h"
#include "report/Layout.h"
#include "report/PreparedPage.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv::report {

using SourceMap = QHash<QString, std::shared_ptr<DataSource>>; // keys case-folded
using VariableResolver = std::function<std::optional<QVariant>(const QString &name)>;

// Notes for the caller, each text once.
class Notes
{
public:
    void add(const QString &text);
    const QStringList &list() const { return m_list; }

private:
    QStringList m_list;
    QSet<QString> m_seen;
};

class Renderer : public ExprContext
{
public:
    // now: what Date, Time and Now show throughout the run.
    Renderer(const Layout &layout, const SourceMap &sources, const VariableResolver &resolver, Notes &notes,
             const QDateTime &now);
    ~Renderer() override;

    bool needsTotalPages() const { return m_needsTotalPages; }
    // totalPages: what TotalPages shows (0 while it is not known yet).
    std::vector<PreparedPageData> run(int totalPages);

    QVariant field(const QString &dataset, const QString &field) override;
    QVariant variable(const QString &name) override;
    std::optional<QVariant> aggregate(const AggregateCall &call) override;
    void note(const QString &text) override;
    QDateTime now() override { return m_now; }

private:
    struct DataBandInfo;
    struct PagePlan;
    struct ObjOut;
    struct BandOut;
    struct Accumulator;

    void buildPlans();
    void registerExpressions(PagePlan &plan);
    const Expression &expression(const void *owner, const QString &text);
    const Band *defaultAggregateBand(const PagePlan &plan, const Band *band, int depth = 0) const;

    void runTemplate(const PagePlan &plan);
    void runDataBand(const DataBandInfo &info);
    bool detailsEmpty(const DataBandInfo &info);
    void startPage(bool first);
    void finishPage(bool last);
    void newPage();
    // countsRow: a data band's row, added to the totals that run over the band.
    void printBand(const Band *band, int childDepth = 0, bool countsRow = false);
    void placeAt(const BandOut &out, double x, double y);
    BandOut layoutBand(const Band &band);
    ObjOut prepareObject(const ReportObject &o);
    void emitItems(const ObjOut &x, std::vector<PreparedItem> &items);
    QString memoText(const ReportObject &o);
    void accumulate(const Band *band);
    void resetAggregates(const Band *band);

    const Layout &m_layout;
    const SourceMap &m_sources;
    const VariableResolver &m_resolver;
    Notes &m_notes;
    QDateTime m_now;
    bool m_needsTotalPages = false;

    std::vector<std::unique_ptr<PagePlan>> m_plans;
    QHash<QPair<const void *, QString>, Expression> m_expressions;
    QHash<const AggregateCall *, const Band *> m_aggregateTarget;
    QHash<const Band *, std::vector<const AggregateCall *>> m_aggregatesByTarget;
    QHash<const Band *, std::vector<const AggregateCall *>> m_aggregatesByOwner;
    QHash<const AggregateCall *, Accumulator> *m_acc = nullptr;

    // State of one run
    std::vector<PreparedPageData> m_pages;
    const PagePlan *m_plan = nullptr;
    int m_totalPages = 0;
    int m_templateFirstPage = 0;
    double m_y = 0;
    double m_bodyBottom = 0;
    bool m_inPageStart = false;
    bool m_pageHasContent = false;
    bool m_dataOnPage = false;
    bool m_stopped = false;
    qint64 m_line = 0;
    qint64 m_lineAll = 0;
    QHash<const Band *, qint64> m_lineAllByBand;
    std::vector<const Band *> m_reprint;
    int m_variableDepth = 0;
};

} // namespace kv::report
