// Driving a data grid as a user does: clicks on cells in whichever band shows them,
// keys to the focused widget, typing that opens cell editors.
#pragma once

#include "ui/DataGrid.h"
#include "ui/GridProxyModel.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <utility>

namespace kvtest {

// QTest::keyClicks only sends Latin-1; Turkish letters need their own key events.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

// Each key goes where the focus is then: the first one in a cell opens its editor.
inline void typeKeys(const QString &text)
{
    for (const QChar c : text) {
        QVERIFY(QApplication::focusWidget());
        typeText(QApplication::focusWidget(), QString(c));
    }
}

inline void key(int k, Qt::KeyboardModifiers mods = {})
{
    QVERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
}

// The band showing a column, scrolled to its cell of the shown row, and the cell's place there.
inline std::pair<QTableView *, QRect> gridCell(kv::ui::DataGrid *g, int row, const QString &field)
{
    const QModelIndex i = g->proxyModel()->index(row, g->proxyModel()->columnOf(field));
    for (auto band : {kv::ui::GridBand::Left, kv::ui::GridBand::Middle, kv::ui::GridBand::Right}) {
        QTableView *v = g->view(band);
        if (i.isValid() && v->isVisible() && !v->isColumnHidden(i.column())) {
            v->scrollTo(i);
            return {v, v->visualRect(i)};
        }
    }
    return {nullptr, {}};
}

// A click into a cell; xFraction says where across it (0.5 = the middle).
inline void clickCell(kv::ui::DataGrid *g, int row, const QString &field, double xFraction = 0.5)
{
    auto [v, r] = gridCell(g, row, field);
    QVERIFY2(v, qPrintable(field));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(r.left() + int(r.width() * xFraction), r.center().y()));
}

inline void doubleClickCell(kv::ui::DataGrid *g, int row, const QString &field)
{
    clickCell(g, row, field);
    auto [v, r] = gridCell(g, row, field);
    QVERIFY2(v, qPrintable(field));
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
}

// The cell the user is on: its field and shown row.
inline std::pair<QString, int> currentCell(kv::ui::DataGrid *g)
{
    const QModelIndex i = g->view()->selectionModel()->currentIndex();
    return {g->proxyModel()->fieldOf(i.column()), i.row()};
}

} // namespace kvtest
