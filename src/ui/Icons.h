#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

namespace kv::ui {

// Small icons drawn in code, so the lists need no image files.
// The quotation statuses in their order of progress, each with the colour the lists
// and charts show it in.
struct QuotationStatus
{
    QString status;
    QColor color;
};
const QList<QuotationStatus> &quotationStatuses();
QColor quotationStatusColor(const QString &status); // invalid for an unknown status
QIcon quotationStatusIcon(const QString &status);   // null for an unknown status
QIcon revisionIcon();

} // namespace kv::ui
