#pragma once

#include "report/designer/DesignDocument.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

namespace kv::report {

// The page of the design drawn to scale: bands with their caption strips, objects,
// the selection with its handles. Mouse and keys select, move and resize; fields
// dragged from the data tree drop onto bands.
class PageCanvas : public QWidget
{
    Q_OBJECT
public:
    // Space around the sheet, in screen pixels.
    static constexpr int Margin = 24;
    // The mime type of a dragged field: "dataset\nfield".
    static QString fieldMimeType();

    explicit PageCanvas(DesignDocument *doc, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Grid for snapping and arrow keys, in layout units.
    double gridStep() const { return m_grid; }
    void setGridStep(double units) { m_grid = units; }
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }

    // Widget pixels <-> layout units on the sheet.
    QPointF toSheet(const QPointF &widgetPos) const;
    QPointF toWidget(const QPointF &sheetPos) const;
    // The handle centres of a selected object's rect, in widget pixels:
    // 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left.
    QPointF handlePos(const ObjectRef &ref, int handle) const;

Q_SIGNALS:
    void cursorMoved(const QPointF &sheetPos);
    void zoomChanged(double zoom);             // by Ctrl + wheel
    void objectActivated(const ObjectRef &ref); // double click

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    enum class Drag { None, Pending, Move, Resize, BandResize, Rubber };

    void updateSize();
    void paintBand(QPainter &p, const BandSlot &slot) const;
    void paintObject(QPainter &p, const ReportObject &o, const QRectF &sheetRect) const;
    void paintSelection(QPainter &p) const;
    int handleAt(const QPointF &widgetPos) const;
    int bandEdgeAt(const QPointF &widgetPos) const;
    double snap(double v) const;
    QRectF resizedRect(const QRectF &r, int handle, const QPointF &delta) const;
    QPointF moveDelta() const;
    void updateCursor(const QPointF &widgetPos);

    DesignDocument *m_doc;
    double m_zoom = 1.0;
    QByteArray m_backBytes; // the page's background picture as last decoded
    QImage m_backImage;
    double m_grid = UnitsPerMm;
    bool m_snap = true;

    Drag m_drag = Drag::None;
    QPointF m_pressSheet;   // where the button went down, in sheet units
    QPointF m_currentSheet; // where the pointer is now
    ObjectRef m_grabbed;    // the object under the pointer when a move started
    int m_handle = -1;
    int m_band = -1;
    bool m_additive = false;
};

} // namespace kv::report
