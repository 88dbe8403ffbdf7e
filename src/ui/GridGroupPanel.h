#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

namespace kv::ui {

// The grouping area above a grid's captions: one button per grouped column, in the
// order the groups nest, or a hint while nothing is grouped. It only shows and
// reports; the grid decides what a drop means.
class GridGroupPanel : public QWidget
{
    Q_OBJECT
public:
    explicit GridGroupPanel(QWidget *parent = nullptr);

    static QString hintText(); // "Gruplamak için bir kolon başlığını buraya sürükleyin."

    // Field and caption of each grouped column, outermost first.
    void setItems(const QList<QPair<QString, QString>> &items);
    QStringList fields() const;
    QRect itemRect(int index) const;
    // Where a column dropped at pos (this widget's coordinates) goes among the buttons.
    int insertPosition(const QPoint &pos) const;
    // Marks the area while a caption is dragged over it.
    void setHighlighted(bool on);
    bool containsGlobal(const QPoint &globalPos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // A button was dragged and released at globalPos (inside or outside the area).
    void itemReleasedAt(const QString &field, const QPoint &globalPos);
    void removeRequested(const QString &field);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int itemAt(const QPoint &pos) const;

    QList<QPair<QString, QString>> m_items;
    bool m_highlighted = false;
    int m_pressed = -1;
    QPoint m_pressPos;
    bool m_dragging = false;
};

} // namespace kv::ui
