#pragma once

#include <QIcon>
#include <QString>

namespace kv::ui {

// Small icons drawn in code, so the lists need no image files.
QIcon quotationStatusIcon(const QString &status); // null for an unknown status
QIcon revisionIcon();

} // namespace kv::ui
