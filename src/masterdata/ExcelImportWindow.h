#pragma once

#include "masterdata/ExcelImport.h"

#include <QDialog>
#include <QHash>

class QSpinBox;

namespace kv {

class Dataset;
namespace ui {
class GroupTree;
}

// "Excel'den Veri Al": the group tree, one column box per field, the row range and
// "Excel'den Aktar". The product and customer imports are this window with their
// own field lists. The boxes are remembered in Ayarlar/Excel_Aktar.ini, one
// section per kind.
class ExcelImportWindow : public QDialog
{
    Q_OBJECT
public:
    struct Kind
    {
        QString objectName;      // TFrm_Stok_Excel
        QString instruction;     // above the boxes
        QString treeHeading;     // above the tree
        QString settingsSection; // in Excel_Aktar.ini
        QList<ImportField> left, right;
        Dataset *groups;      // the tree (read-only here)
        Dataset *card;        // where the records are written
        QString groupColumn;  // the card's group column
        Dataset *pageGroups;  // the page's tree and list, re-read afterwards
        Dataset *pageList;
    };

    ExcelImportWindow(Kind kind, QWidget *parent);
    ~ExcelImportWindow() override;

    ui::GroupTree *tree() const { return m_tree; }
    QSpinBox *columnBox(const QString &column) const { return m_columns.value(column); }
    QSpinBox *firstRowBox() const { return m_firstRow; }
    QSpinBox *lastRowBox() const { return m_lastRow; }

    static QString settingsFile(); // <program folder>/Ayarlar/Excel_Aktar.ini

public Q_SLOTS:
    void excelDenAktar(); // "Excel'den Aktar"

private:
    QSpinBox *addBox(const ImportField &field);
    void loadSettings();
    void saveSettings() const;
    ExcelImport::Mapping mapping() const;
    void rereadPage(const QVariant &group);

    Kind m_kind;
    ui::GroupTree *m_tree;
    QHash<QString, QSpinBox *> m_columns; // by table column
    QSpinBox *m_firstRow;
    QSpinBox *m_lastRow;
    QString m_folder; // where the open dialog starts
    bool m_openedGroups = false;
};

} // namespace kv
