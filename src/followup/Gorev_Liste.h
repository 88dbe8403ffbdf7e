#pragma once

#include "followup/FollowUpList.h"

namespace kv {

// The task list "Görev Listesi".
class TFrm_Gorev_Liste : public FollowUpList
{
    Q_OBJECT
public:
    explicit TFrm_Gorev_Liste(int mode, QWidget *parent = nullptr);
};

} // namespace kv
