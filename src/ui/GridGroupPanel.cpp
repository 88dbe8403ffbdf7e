/*
 * Draws the grouped columns as a row of buttons and turns mouse actions on them into signals. The
 * widget never changes its own list: a drag or the context menu only emits, and new contents
 * arrive through setItems. Button positions are not stored but computed by itemRect from the
 * captions, and painting, hit testing and drop positions all go through it, so they agree. A drag
 * runs through m_pressed, m_pressPos and m_dragging, set on press, judged on move and cleared on
 * release.
 */
#include "ui/GridGroupPanel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {
constexpr int kMargin = 4;
constexpr int kGap = 14; // room for the arrow between two buttons
constexpr int kPadding = 10;
} // namespace

GridGroupPanel::GridGroupPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"gruplamaAlani"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(false);
}

QString GridGroupPanel::hintText()
{
    return u"Gruplamak için bir kolon başlığını buraya sürükleyin."_s;
}

// A press under way is dropped, since m_pressed is an index into the list being replaced.
void GridGroupPanel::setItems(const QList<QPair<QString, QString>> &items)
{
    m_items = items;
    m_pressed = -1;
    m_dragging = false;
    update();
}

QStringList GridGroupPanel::fields() const
{
    QStringList out;
    for (const auto &[field, caption] : m_items)
        out << field;
    return out;
}

// Leaves as much room below the buttons as above: at a font height of 16 a button is 22 high,
// starts at y 6 and the area is 34 high.
QSize GridGroupPanel::sizeHint() const
{
    return {200, fontMetrics().height() + 6 + 2 * kMargin + 4};
}

QRect GridGroupPanel::itemRect(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    const int h = fontMetrics().height() + 6;
    int x = kMargin;
    for (int i = 0; i < index; ++i)
        x += fontMetrics().horizontalAdvance(m_items.at(i).second) + 2 * kPadding + kGap;
    return {x, kMargin + 2, fontMetrics().horizontalAdvance(m_items.at(index).second) + 2 * kPadding, h};
}

// The middle of a button divides before from after. With two buttons, a drop left of the first
// one's middle gives 0 and one right of both middles gives 2.
int GridGroupPanel::insertPosition(const QPoint &pos) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (pos.x() < itemRect(i).center().x())
            return i;
    return static_cast<int>(m_items.size());
}

int GridGroupPanel::itemAt(const QPoint &pos) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (itemRect(i).contains(pos))
            return i;
    return -1;
}

void GridGroupPanel::setHighlighted(bool on)
{
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    update();
}

bool GridGroupPanel::containsGlobal(const QPoint &globalPos) const
{
    return isVisible() && rect().contains(mapFromGlobal(globalPos));
}

void GridGroupPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_highlighted ? palette().color(QPalette::Highlight).lighter(170) : palette().color(QPalette::Mid).lighter(135));
    if (m_items.isEmpty()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(rect().adjusted(kMargin + 4, 0, -kMargin, 0), Qt::AlignLeft | Qt::AlignVCenter, hintText());
        return;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        const QRect r = itemRect(i);
        QStyleOptionButton o;
        o.initFrom(this);
        o.rect = r;
        o.text = m_items.at(i).second;
        o.state |= QStyle::State_Raised;
        if (i == m_pressed)
            o.state |= QStyle::State_Sunken;
        style()->drawControl(QStyle::CE_PushButton, &o, &p, this);
        if (i + 1 < m_items.size()) {
            // The next level nests in this one.
            p.setPen(palette().color(QPalette::Dark));
            const int y = r.center().y();
            p.drawLine(r.right() + 2, y, r.right() + kGap - 3, y);
            p.drawLine(r.right() + kGap - 6, y - 3, r.right() + kGap - 3, y);
            p.drawLine(r.right() + kGap - 6, y + 3, r.right() + kGap - 3, y);
        }
    }
}

void GridGroupPanel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
    m_dragging = false;
    update();
}

void GridGroupPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    // Below the system's drag distance the movement still counts as a click, which reports nothing
    // on release.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
}

void GridGroupPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // The state is copied and cleared before the signal, because a receiver may call setItems,
    // which replaces the list.
    const int pressed = m_pressed;
    const bool dragging = m_dragging;
    m_pressed = -1;
    m_dragging = false;
    unsetCursor();
    update();
    if (pressed < 0 || event->button() != Qt::LeftButton || !dragging)
        return;
    Q_EMIT itemReleasedAt(m_items.at(pressed).first, event->globalPosition().toPoint());
}

void GridGroupPanel::contextMenuEvent(QContextMenuEvent *event)
{
    const int i = itemAt(event->pos());
    if (i < 0)
        return;
    // Copied, because the menu runs an event loop of its own, in which setItems could replace
    // m_items.
    const QString field = m_items.at(i).first;
    QMenu menu(this);
    QAction *remove = menu.addAction(u"Gruplamayı Kaldır"_s);
    if (menu.exec(event->globalPos()) == remove)
        Q_EMIT removeRequested(field);
}

} // namespace kv::ui
