#pragma once

// The layout being designed: the engine's layout, the selection, where bands and
// objects appear on the drawn sheet, and every change of the model as one undoable
// step. The widgets of the designer read from here and change the layout only
// through here.

#include "report/Layout.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class QUndoStack;

namespace kv::report {

class Engine;

// An object of the current page: band index and object index, band -1 for
// objects placed on the page itself.
struct ObjectRef
{
    int band = -1;
    int index = -1;
    bool operator==(const ObjectRef &) const = default;
};

// What is selected: objects, or else one band (-1 none); on which page.
struct Selection
{
    int page = 0;
    QList<ObjectRef> objects;
    int band = -1;
    bool operator==(const Selection &) const = default;
};

// A band as the sheet shows it: its caption strip above, its area below (layout
// units from the paper's top-left corner).
struct BandSlot
{
    int band = -1;
    QRectF strip;
    QRectF area;
};

enum class Alignment { Left, Right, Top, Bottom, HorizontalCentre, VerticalCentre, SameWidth, SameHeight };

class DesignDocument : public QObject
{
    Q_OBJECT
public:
    // Height of a band's caption strip on the sheet; only drawn, never printed.
    static constexpr double StripHeight = 18;

    explicit DesignDocument(Engine &engine, QObject *parent = nullptr);
    ~DesignDocument() override;

    Engine &engine() const { return m_engine; }
    Layout &layout() const;
    QUndoStack *undoStack() const { return m_undo; }
    // True while the layout differs from what was opened or last saved.
    bool isModified() const;
    void markSaved();
    // Puts back the layout as opened or last saved (closing without saving).
    void revertToSaved();

    int pageIndex() const { return m_sel.page; }
    void setPageIndex(int page);
    const Page &page() const;

    const Selection &selection() const { return m_sel; }
    const QList<ObjectRef> &selectedObjects() const { return m_sel.objects; }
    // The selected band, or the band of the first selected object (-1 none).
    int currentBand() const;
    void select(const QList<ObjectRef> &objects);
    void selectBand(int band);
    void selectAll();
    void clearSelection();

    const ReportObject *object(const ObjectRef &ref) const;
    const Band *band(int index) const;

    // Sheet geometry (layout units): bands in printing order with their strips.
    // overrideBand/overrideHeight show one band at another height (while dragging).
    std::vector<BandSlot> bandSlots(int overrideBand = -1, double overrideHeight = 0) const;
    QPointF bodyOrigin() const;
    QPointF bandOrigin(int band) const; // top-left of the band's area; body origin for -1
    QRectF objectRect(const ObjectRef &ref) const; // on the sheet, normalized
    QSizeF sheetSize() const;
    int bandAt(const QPointF &sheetPos) const;      // area or strip; -1 none
    ObjectRef objectAt(const QPointF &sheetPos, double tolerance) const;
    QList<ObjectRef> objectsIn(const QRectF &sheetRect) const;

    // --- changes, each one undo step; false when nothing changed ---
    // The generic change: fn edits a copy of the layout; equal keys merge into one step.
    bool change(const QString &text, const std::function<void(Layout &, Page &)> &fn, const Selection &after,
                const QString &mergeKey = {});
    bool change(const QString &text, const std::function<void(Layout &, Page &)> &fn, const QString &mergeKey = {});

    // Moves the selected objects; into targetBand when it is another band than theirs.
    bool moveSelection(const QPointF &delta, int targetBand = -2, const QString &mergeKey = {});
    bool resizeSelection(double dw, double dh, const QString &mergeKey = {});
    bool setObjectRect(const ObjectRef &ref, const QRectF &bandRect);
    bool align(Alignment how);
    bool deleteSelection();
    // Each selected object; the change is named text.
    bool editObjects(const QString &text, const std::function<void(ReportObject &)> &fn, const QString &mergeKey = {});
    bool editBand(int band, const QString &text, const std::function<void(Band &)> &fn, const QString &mergeKey = {});
    bool setBandHeight(int band, double height);
    bool deleteBand(int band);
    // Body bands go before the selected band (headers) or after it (the rest); page-level
    // bands, and any band when none is selected, go by kind to the top, the body or the end.
    int addBand(BandKind kind);
    // A new object in band at pos (band coordinates); selected. pos null: a free place.
    ObjectRef addObject(ObjectKind kind, int band, const QPointF *pos = nullptr);
    // A memo showing dataset.field, bound to it; with no dataset, the variable named field.
    ObjectRef addFieldMemo(const QString &dataset, const QString &field, int band, const QPointF *pos = nullptr);
    bool renameObject(const ObjectRef &ref, const QString &name); // false when the name is taken or empty

    // A name not used by any page, band or object of the layout: base1, base2...
    QString uniqueName(const QString &base) const;
    bool nameUsed(const QString &name) const; // case-insensitive
    static QString fieldExpression(const QString &dataset, const QString &field);
    static QString bandCaption(BandKind kind);
    static double defaultBandHeight(BandKind kind);

Q_SIGNALS:
    void layoutChanged();
    void selectionChanged();

private:
    friend class LayoutCommand;
    void restore(const Layout &layout, const Selection &selection);
    void setSelection(const Selection &selection);
    ObjectRef insertObject(ReportObject object, int band, const QPointF *pos);
    std::vector<int> bandOrder(const Page &page) const;

    Engine &m_engine;
    QUndoStack *m_undo;
    Selection m_sel;
    Layout m_saved;
};

// Bands' design positions follow their order, with a gap, so the file reads well
// in any designer.
void restackBands(Page &page);
// Adds dataset to the layout's dataset list when the layout keeps one.
void noteDataset(Layout &layout, const QString &dataset);

} // namespace kv::report
