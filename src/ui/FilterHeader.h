#pragma once

#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <functional>

class QLineEdit;

namespace kv::ui {

// A horizontal header with a filter strip under the captions: one line edit per
// visible section while the strip is active, otherwise a placeholder text drawn
// across the strip. The placeholder may start left of this header (several
// headers side by side show one text), given by placeholderOrigin.
class FilterHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit FilterHeader(QWidget *parent = nullptr);

    int captionHeight() const;
    int stripHeight() const; // 0 while the strip is off
    // Off: captions only, no placeholder and no editors (grids that offer no filtering).
    void setStripVisible(bool on);
    bool isStripVisible() const { return m_stripVisible; }
    QSize sizeHint() const override;

    void setPlaceholderText(const QString &text);
    // x of the placeholder's start in this header's viewport coordinates.
    void setPlaceholderOrigin(std::function<int()> origin) { m_origin = std::move(origin); }
    // A darker line on one edge marks a fixed band's border (Qt::LeftEdge / Qt::RightEdge; 0 = none).
    void setBandEdge(Qt::Edges edge) { m_bandEdge = edge; }
    void setEditorsVisible(bool on);
    bool editorsVisible() const { return m_editorsVisible; }

    void setFilterText(int logical, const QString &text); // never emits filterEdited
    QString filterText(int logical) const;
    void clearFilterTexts();
    QLineEdit *editor(int logical); // made on first use
    void focusEditor(int logical);
    bool editorHasFocus() const;
    // Places the editors over their sections (after hiding, moving or resizing sections).
    void updateEditors();
    // On: a caption pressed and dragged above or below the header reports where it is
    // (sectionDragged), so that a grouping area can take it.
    void setDragOutEnabled(bool on) { m_dragOut = on; }

Q_SIGNALS:
    void filterEdited(int logical, const QString &text);
    void stripClicked(int logical);
    void leaveRequested(); // Down, Enter or Escape on an empty editor: back to the rows
    void editorFocusLost();
    // A caption dragged out of the header: while moving, then once more when released there.
    void sectionDragged(int logical, const QPoint &globalPos, bool released);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QLineEdit *ensureEditor(int logical);
    bool inStrip(const QPoint &pos) const { return m_stripVisible && pos.y() >= captionHeight(); }

    QHash<int, QPointer<QLineEdit>> m_editors;
    QString m_placeholder;
    std::function<int()> m_origin;
    Qt::Edges m_bandEdge;
    bool m_editorsVisible = false;
    bool m_stripVisible = true;
    bool m_pressInStrip = false;
    bool m_dragOut = false;
    int m_dragSection = -1; // the caption pressed, while it may be dragged out
};

} // namespace kv::ui
