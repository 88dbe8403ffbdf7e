#pragma once

#include <QObject>

namespace kv {

// The report module: the named datasets that report layouts bind to. It gains
// its datasets with the printing work; for now it only exists in the start order.
class TFrm_DataModule_Rapor : public QObject
{
    Q_OBJECT
public:
    explicit TFrm_DataModule_Rapor(QObject *parent = nullptr) : QObject(parent)
    {
        setObjectName(QStringLiteral("TFrm_DataModule_Rapor"));
    }
};

extern TFrm_DataModule_Rapor *Frm_DataModule_Rapor;

} // namespace kv
