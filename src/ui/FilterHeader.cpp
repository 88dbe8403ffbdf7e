/*
 * Extends a horizontal table header with an optional strip below the captions, where each column
 * can have a line edit for filter text. The edits live in m_editors under their logical column
 * index and are created on demand; header signals and viewport resizes lead to updateEditors,
 * which places them and decides whether they show. Text typed by the user leaves as filterEdited,
 * while text set by code stays silent. With the edits hidden, one placeholder is painted across
 * the strip. Mouse presses are split by position: the strip reports a click, and captions keep the
 * normal header behaviour plus an optional drag out of the header.
 */
#include "ui/FilterHeader.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace kv::ui {

FilterHeader::FilterHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setStretchLastSection(false);
    setSortIndicatorShown(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(20);
    connect(this, &QHeaderView::sectionResized, this, &FilterHeader::updateEditors);
    connect(this, &QHeaderView::sectionMoved, this, &FilterHeader::updateEditors);
    // Drops the edits of columns that are gone: going from 5 columns to 3 deletes those under 3
    // and 4. erase() already returns the next entry, so the iterator advances by hand only when
    // nothing was removed.
    connect(this, &QHeaderView::sectionCountChanged, this, [this](int, int count) {
        for (auto it = m_editors.begin(); it != m_editors.end();) {
            if (it.key() >= count) {
                delete it.value().data();
                it = m_editors.erase(it);
            } else {
                ++it;
            }
        }
        updateEditors();
    });
    connect(this, &QHeaderView::geometriesChanged, this, &FilterHeader::updateEditors);
}

int FilterHeader::captionHeight() const
{
    // Fixed from the font, so headers side by side have the same height whatever they show.
    return fontMetrics().height() + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 4;
}

int FilterHeader::stripHeight() const
{
    return m_stripVisible ? fontMetrics().height() + 8 : 0;
}

// Hiding the strip also switches the editors off, so showing it again brings back the placeholder
// until setEditorsVisible(true) is called. updateGeometry() is needed because sizeHint() changes
// with the strip.
void FilterHeader::setStripVisible(bool on)
{
    if (m_stripVisible == on)
        return;
    m_stripVisible = on;
    if (!on)
        setEditorsVisible(false);
    updateGeometry();
    updateEditors();
    viewport()->update();
}

QSize FilterHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // With a font height of 16 and a header margin of 4, the caption takes 16 + 8 + 4 = 28 and the
    // strip 16 + 8 = 24, so the header asks for 52 pixels.
    s.setHeight(captionHeight() + stripHeight());
    return s;
}

void FilterHeader::setPlaceholderText(const QString &text)
{
    m_placeholder = text;
    viewport()->update();
}

void FilterHeader::setEditorsVisible(bool on)
{
    if (m_editorsVisible == on)
        return;
    m_editorsVisible = on;
    updateEditors();
    viewport()->update();
}

// Returns null for an index outside the columns. A new edit stays hidden until updateEditors()
// places it; that call is left to the callers, because updateEditors() itself comes through here
// and would recurse. The lambda can keep the logical index, since moving a column changes only its
// visual position.
QLineEdit *FilterHeader::ensureEditor(int logical)
{
    if (logical < 0 || logical >= count())
        return nullptr;
    QPointer<QLineEdit> &e = m_editors[logical];
    if (!e) {
        e = new QLineEdit(viewport());
        e->setFrame(false);
        e->hide();
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this,
                [this, logical](const QString &text) { Q_EMIT filterEdited(logical, text); });
    }
    return e;
}

QLineEdit *FilterHeader::editor(int logical)
{
    QLineEdit *e = ensureEditor(logical);
    if (e)
        updateEditors();
    return e;
}

void FilterHeader::setFilterText(int logical, const QString &text)
{
    // Clearing a column that never had an edit must not create one.
    if (text.isEmpty() && !m_editors.value(logical))
        return;
    // setText() does not raise textEdited, so filterEdited is not sent. Skipping equal text leaves
    // the cursor where the user has it.
    if (QLineEdit *e = editor(logical); e && e->text() != text)
        e->setText(text);
}

QString FilterHeader::filterText(int logical) const
{
    const QLineEdit *e = m_editors.value(logical);
    return e ? e->text() : QString();
}

void FilterHeader::clearFilterTexts()
{
    for (const QPointer<QLineEdit> &e : std::as_const(m_editors))
        if (e)
            e->clear();
}

void FilterHeader::focusEditor(int logical)
{
    if (QLineEdit *e = editor(logical)) {
        updateEditors();
        e->setFocus(Qt::MouseFocusReason);
        e->selectAll();
    }
}

bool FilterHeader::editorHasFocus() const
{
    for (const QPointer<QLineEdit> &e : m_editors)
        if (e && e->hasFocus())
            return true;
    return false;
}

void FilterHeader::updateEditors()
{
    // Missing edits are created before the loop below, so the map does not grow while it is being
    // iterated.
    if (m_editorsVisible) {
        // Every visible column can be typed into.
        for (int l = 0; l < count(); ++l)
            if (!isSectionHidden(l))
                ensureEditor(l);
    }
    const int top = captionHeight();
    const int h = stripHeight();
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        QLineEdit *e = it.value();
        if (!e)
            continue;
        const int l = it.key();
        const bool show = m_editorsVisible && m_stripVisible && l < count() && !isSectionHidden(l);
        // The one pixel margin leaves the strip's lines visible. A section at 100, 80 wide, under
        // a 28 pixel caption with a 24 pixel strip, gets an edit at (101, 29) sized 78 by 22.
        if (show)
            e->setGeometry(sectionViewportPosition(l) + 1, top + 1, sectionSize(l) - 2, h - 2);
        e->setVisible(show);
    }
}

void FilterHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The base class gets only the caption's rectangle; given the full height, it would centre the
    // text across caption and strip together.
    const QRect caption(rect.left(), rect.top(), rect.width(), captionHeight());
    painter->save();
    QHeaderView::paintSection(painter, caption, logicalIndex);
    painter->restore();
    if (!m_stripVisible)
        return;
    const QRect strip(rect.left(), caption.bottom() + 1, rect.width(), rect.height() - caption.height());
    painter->fillRect(strip, palette().base());
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(strip.topRight(), strip.bottomRight());
    painter->drawLine(strip.bottomLeft(), strip.bottomRight());
}

void FilterHeader::paintEvent(QPaintEvent *event)
{
    // The base class paints the sections first, so the placeholder strip drawn afterwards covers
    // their column lines and reads as one field.
    QHeaderView::paintEvent(event);
    QPainter p(viewport());
    if (m_bandEdge) {
        p.setPen(palette().color(QPalette::Dark));
        const int x = m_bandEdge & Qt::LeftEdge ? 0 : viewport()->width() - 1;
        p.drawLine(x, 0, x, viewport()->height());
    }
    if (m_editorsVisible || m_placeholder.isEmpty() || !m_stripVisible)
        return;
    const QRect strip(0, captionHeight(), viewport()->width(), stripHeight());
    p.fillRect(strip, palette().base());
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(strip.bottomLeft(), strip.bottomRight());
    p.setClipRect(strip);
    QFont f = font();
    f.setItalic(true);
    p.setFont(f);
    p.setPen(palette().color(QPalette::PlaceholderText));
    const int x = (m_origin ? m_origin() : 0) + 6;
    // The text's own width is added so that the rectangle never cuts it, even when little room is
    // left; the clip set above does the trimming at the strip's edges.
    p.drawText(QRect(x, strip.top(),
                     qMax(strip.right() - x, 0) + fontMetrics().horizontalAdvance(m_placeholder),
                     strip.height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_placeholder);
}

bool FilterHeader::viewportEvent(QEvent *event)
{
    // Editors are children of the viewport; keep them placed when the header scrolls.
    const bool r = QHeaderView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        updateEditors();
    return r;
}

void FilterHeader::mousePressEvent(QMouseEvent *event)
{
    // Remembered until the release, so a press begun in the strip is swallowed to its end even if
    // the pointer leaves it. The signal carries -1 when the click is beyond the last column.
    m_pressInStrip = inStrip(event->position().toPoint());
    if (m_pressInStrip) {
        // The strip is for filters: no sorting, moving or resizing from here.
        event->accept();
        Q_EMIT stripClicked(logicalIndexAt(event->position().toPoint()));
        return;
    }
    m_dragSection = -1;
    if (m_dragOut && event->button() == Qt::LeftButton) {
        // A press on a caption, not on the grip between two.
        const int x = event->position().toPoint().x();
        const int logical = logicalIndexAt(x);
        const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
        if (logical >= 0) {
            const int left = sectionViewportPosition(logical);
            // For a section at 100, 80 wide, with a grip of 4, x from 105 to 175 starts a possible
            // drag; nearer the edges the press belongs to resizing.
            if (x > left + grip && x < left + sectionSize(logical) - grip)
                m_dragSection = logical;
        }
    }
    QHeaderView::mousePressEvent(event);
}

void FilterHeader::mouseMoveEvent(QMouseEvent *event)
{
    const int y = event->position().toPoint().y();
    // Sent for each move above or below the header while the button is held, with false meaning
    // not dropped yet. Leaving sideways does not count.
    if (m_dragSection >= 0 && (event->buttons() & Qt::LeftButton) && (y < 0 || y >= height()))
        Q_EMIT sectionDragged(m_dragSection, event->globalPosition().toPoint(), false);
    QHeaderView::mouseMoveEvent(event);
}

void FilterHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressInStrip) {
        m_pressInStrip = false;
        event->accept();
        return;
    }
    // Copied and reset first, so no drag is pending any more when slots run from the base call or
    // from the final signal, whose true marks the drop.
    const int section = m_dragSection;
    m_dragSection = -1;
    // Outside the header a release is no click on the caption (no sort): Qt tests the section's rectangle.
    QHeaderView::mouseReleaseEvent(event);
    const int y = event->position().toPoint().y();
    if (section >= 0 && event->button() == Qt::LeftButton && (y < 0 || y >= height()))
        Q_EMIT sectionDragged(section, event->globalPosition().toPoint(), true);
}

void FilterHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (inStrip(event->position().toPoint())) {
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

// Handled keys return true and never reach the edit. Escape works in two steps: the first clears
// the text, the next, on an empty edit, asks to leave.
bool FilterHeader::eventFilter(QObject *watched, QEvent *event)
{
    auto *e = qobject_cast<QLineEdit *>(watched);
    if (!e)
        return QHeaderView::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        switch (k->key()) {
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT leaveRequested();
            return true;
        case Qt::Key_Escape:
            if (!e->text().isEmpty()) {
                e->clear();
                // clear() does not raise textEdited, so the emptied filter has to be announced
                // here, with the column looked up from the edit.
                Q_EMIT filterEdited(m_editors.key(e, -1), QString());
            } else {
                Q_EMIT leaveRequested();
            }
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        Q_EMIT editorFocusLost();
    }
    return QHeaderView::eventFilter(watched, event);
}

} // namespace kv::ui
