/*
 * Fills a one-column tree with what a layout can print and turns its rows into drags and insert
 * requests. fill() rebuilds the rows from the engine's bound datasets, the layout and the
 * program's variable names, and stores dataset and name in two item roles. The lookups, the double
 * click and mimeData() read those roles rather than the visible text. A row counts as insertable
 * when its NameRole is not empty; headings leave it empty, and variables leave DatasetRole empty.
 */
#include "report/designer/DataTree.h"

#include "data/Dataset.h"
#include "report/Engine.h"
#include "report/designer/DesignDocument.h"
#include "report/designer/PageCanvas.h"

#include <QHeaderView>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace kv::report {

DataTree::DataTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(u"DataTree"_s);
    setHeaderLabels({u"Veri"_s});
    header()->hide();
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Headings carry no NameRole, so a double click on one emits nothing.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
        const QString name = item->data(0, NameRole).toString();
        if (!name.isEmpty())
            Q_EMIT fieldActivated(item->data(0, DatasetRole).toString(), name);
    });
}

void DataTree::fill(const Engine &engine, const Layout &layout, const QStringList &programVariables)
{
    // clear() also deletes the row m_variables points to, and the pointer is set again only
    // further down, so no lookup may run in between.
    clear();
    QFont bold = font();
    bold.setBold(true);
    const QStringList bound = engine.boundNames();
    for (const QString &ds : bound) {
        auto *top = new QTreeWidgetItem(this, {ds});
        top->setFont(0, bold);
        top->setData(0, DatasetRole, ds);
        top->setFlags(Qt::ItemIsEnabled);
        if (const auto source = engine.source(ds))
            for (const QString &f : source->fieldNames()) {
                auto *item = new QTreeWidgetItem(top, {f});
                item->setData(0, DatasetRole, ds);
                item->setData(0, NameRole, f);
                item->setToolTip(0, DesignDocument::fieldExpression(ds, f));
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
            }
        // Up to three bound datasets start open; with four or more they start closed.
        top->setExpanded(bound.size() <= 3);
    }
    // What the layout uses but nothing binds now prints empty; shown so it is noticed.
    for (const QString &ds : layout.dataSetNames())
        if (!bound.contains(ds, Qt::CaseInsensitive)) {
            // The role keeps the plain dataset name without the suffix, so datasetItem() still
            // finds this row.
            auto *top = new QTreeWidgetItem(this, {u"%1 (bağlı değil)"_s.arg(ds)});
            top->setData(0, DatasetRole, ds);
            top->setFlags(Qt::ItemIsEnabled);
            top->setForeground(0, palette().color(QPalette::Disabled, QPalette::Text));
        }

    m_variables = new QTreeWidgetItem(this, {u"Değişkenler"_s});
    m_variables->setFont(0, bold);
    m_variables->setFlags(Qt::ItemIsEnabled);
    // Leaves DatasetRole unset; it reads back as an empty string, which marks the row as a
    // variable.
    const auto variable = [&](const QString &name, const QString &tip) {
        auto *item = new QTreeWidgetItem(m_variables, {name});
        item->setData(0, NameRole, name);
        item->setToolTip(0, tip);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    };
    variable(u"Page#"_s, u"Sayfa numarası"_s);
    variable(u"TotalPages#"_s, u"Toplam sayfa sayısı"_s);
    variable(u"Line#"_s, u"Satır numarası"_s);
    variable(u"Date"_s, u"Bugünün tarihi"_s);
    variable(u"Time"_s, u"Şimdiki saat"_s);
    // Duplicates are not filtered here: if the layout or the program repeats a name,
    // variableItem() returns the first row.
    for (const Variable &v : layout.variables)
        if (!v.isCategory())
            variable(v.name.trimmed(), v.value);
    for (const QString &name : programVariables)
        variable(name, u"Programın değişkeni"_s);
    m_variables->setExpanded(true);
}

QTreeWidgetItem *DataTree::datasetItem(const QString &dataset) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *t = topLevelItem(i);
        // The variables heading has an empty DatasetRole too, so without the pointer test an empty
        // dataset name would find it.
        if (t != m_variables && t->data(0, DatasetRole).toString().compare(dataset, Qt::CaseInsensitive) == 0)
            return t;
    }
    return nullptr;
}

QTreeWidgetItem *DataTree::fieldItem(const QString &dataset, const QString &field) const
{
    if (QTreeWidgetItem *t = datasetItem(dataset))
        for (int i = 0; i < t->childCount(); ++i)
            if (t->child(i)->data(0, NameRole).toString().compare(field, Qt::CaseInsensitive) == 0)
                return t->child(i);
    return nullptr;
}

QTreeWidgetItem *DataTree::variableItem(const QString &name) const
{
    // Null until fill() has run once.
    if (m_variables)
        for (int i = 0; i < m_variables->childCount(); ++i)
            if (m_variables->child(i)->data(0, NameRole).toString().compare(name, Qt::CaseInsensitive) == 0)
                return m_variables->child(i);
    return nullptr;
}

QStringList DataTree::mimeTypes() const { return {PageCanvas::fieldMimeType(), u"text/plain"_s}; }

QMimeData *DataTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // With no data returned, Qt starts no drag.
    if (items.isEmpty() || items.first()->data(0, NameRole).toString().isEmpty())
        return nullptr;
    const QString ds = items.first()->data(0, DatasetRole).toString();
    const QString name = items.first()->data(0, NameRole).toString();
    auto *m = new QMimeData;
    // Dataset and name are parted by a newline, as in Orders, newline, Total; a variable's data
    // begins with the newline.
    m->setData(PageCanvas::fieldMimeType(), (ds + u'\n' + name).toUtf8());
    m->setText(ds.isEmpty() ? u'[' + name + u']' : DesignDocument::fieldExpression(ds, name));
    return m;
}

} // namespace kv::report
