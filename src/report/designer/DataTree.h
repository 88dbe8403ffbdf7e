#pragma once

#include <QTreeWidget>

namespace kv::report {

class Engine;
struct Layout;

// The data a layout can show: each bound dataset with its fields, datasets the
// layout names but nothing binds, and the variables. Fields and variables drag
// onto bands; double click asks to insert them.
class DataTree : public QTreeWidget
{
    Q_OBJECT
public:
    enum Role
    {
        DatasetRole = Qt::UserRole + 1, // empty for variables
        NameRole                        // field or variable name; empty on headings
    };

    explicit DataTree(QWidget *parent = nullptr);

    void fill(const Engine &engine, const Layout &layout, const QStringList &programVariables);
    QTreeWidgetItem *datasetItem(const QString &dataset) const;
    QTreeWidgetItem *fieldItem(const QString &dataset, const QString &field) const;
    QTreeWidgetItem *variableItem(const QString &name) const;

Q_SIGNALS:
    // dataset empty: the variable named name.
    void fieldActivated(const QString &dataset, const QString &name);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;

private:
    QTreeWidgetItem *m_variables = nullptr;
};

} // namespace kv::report
