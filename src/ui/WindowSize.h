#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace kv::ui {

// A window opens at the size its user last gave it (Ayarlar/Pencereler.ini, section
// name), else at opening; either within the screen's free area. The size it is left at
// is stored when it closes. Shift held while it opens shows the opening size, as it
// shows a grid's design layout.
void keepWindowSize(QWidget *window, const QString &name, const QSize &opening);

// Where the sizes are kept.
QString windowSizesFile();

} // namespace kv::ui
