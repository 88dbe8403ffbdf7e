#pragma once

#include "report/Layout.h"
#include "report/designer/PageSettingsDialog.h"
#include "report/designer/PropertyPanel.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QTabBar;
class QUndoStack;

namespace kv::report {

class DataTree;
class DesignDocument;
class Engine;
class PageCanvas;

// "Rapor Tasarımı": the modal designer of the engine's loaded layout. The page
// with its bands and objects, the data tree of the bound datasets, the properties
// of the selection, undo and redo, page settings, preview and saving. Every
// command is a public slot; modal windows open through ui::ModalOpener.
class Designer : public QDialog
{
    Q_OBJECT
public:
    // programVariables: names the program answers beside the engine's own (Yazi_Doviz).
    explicit Designer(Engine &engine, const QStringList &programVariables = {}, QWidget *parent = nullptr);
    ~Designer() override;

    // Offered as the file name when a layout without one is saved.
    void setSuggestedPath(const QString &path) { m_suggestedPath = path; }

    DesignDocument *document() const { return m_doc; }
    PageCanvas *canvas() const { return m_canvas; }
    PropertyPanel *propertyPanel() const { return m_panel; }
    DataTree *dataTree() const { return m_tree; }
    QUndoStack *undoStack() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    // A command by its object name (the Turkish text of its menu entry).
    QAction *action(const QString &name) const;

public Q_SLOTS:
    bool save();   // "Kaydet": to the layout's file, asking for one when it has none
    bool saveAs(); // "Farklı Kaydet"
    void preview();
    void pageSettings();
    void setPageSettings(const kv::report::PageSettings &settings);
    void undo();
    void redo();
    void addBand(kv::report::BandKind kind);
    void deleteBand();
    void addObject(kv::report::ObjectKind kind);
    void addMemo() { addObject(ObjectKind::Memo); }
    void addPicture() { addObject(ObjectKind::Picture); }
    void addLine() { addObject(ObjectKind::Line); }
    void addShape() { addObject(ObjectKind::Shape); }
    void addRichText() { addObject(ObjectKind::Rich); }
    void deleteSelection();
    void selectAll();
    void alignLeft();
    void alignRight();
    void alignTop();
    void alignBottom();
    void alignHorizontalCentre();
    void alignVerticalCentre();
    void sameWidth();
    void sameHeight();
    void zoomIn();
    void zoomOut();
    void setZoom(double zoom);
    void fitWidth();
    void setUnit(kv::report::DisplayUnit unit);
    // [dataset."field"] into the selected memo at the text cursor; with nothing (or no
    // memo) selected, a new memo bound to it in the current band. dataset empty: [field].
    void insertField(const QString &dataset, const QString &field);
    // Asks about unsaved changes: Yes saves, No discards, Cancel keeps the window open.
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void build();
    QAction *command(const QString &text, const QKeySequence &key = {});
    bool writeTo(const QString &path);
    void updateStatus();
    void updateTabs();
    int bandForNewObject(const QString &dataset) const;

    Engine &m_engine;
    DesignDocument *m_doc;
    QStringList m_programVariables;
    QString m_suggestedPath;
    PageCanvas *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
    PropertyPanel *m_panel = nullptr;
    DataTree *m_tree = nullptr;
    QTabBar *m_tabs = nullptr;
    QLabel *m_fileLabel = nullptr;
    QLabel *m_cursorLabel = nullptr;
    QLabel *m_zoomLabel = nullptr;
    bool m_shownOnce = false;
};

} // namespace kv::report
