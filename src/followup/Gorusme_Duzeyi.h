#pragma once

#include "documents/TypeList.h"

namespace kv {

// The meeting levels the call editor offers (GORUSME_DUZEYI), in Tr_Gorusme_Duzeyi.
class TFrm_Gorusme_Duzeyi : public TypeListWindow
{
    Q_OBJECT
public:
    explicit TFrm_Gorusme_Duzeyi(QWidget *parent = nullptr);
};

} // namespace kv
