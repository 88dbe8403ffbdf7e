#pragma once

#include "documents/TypeList.h"

namespace kv {

// The meeting kinds the call editor offers (GORUSME_SEKLI), in Tr_Gorusme_Sekli.
class TFrm_Gorusme_Sekli : public TypeListWindow
{
    Q_OBJECT
public:
    explicit TFrm_Gorusme_Sekli(QWidget *parent = nullptr);
};

} // namespace kv
