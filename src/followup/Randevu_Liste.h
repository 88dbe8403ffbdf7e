#pragma once

#include "followup/FollowUpList.h"

namespace kv {

// The appointment list "Randevu Listesi".
class TFrm_Randevu_Liste : public FollowUpList
{
    Q_OBJECT
public:
    explicit TFrm_Randevu_Liste(int mode, QWidget *parent = nullptr);
};

} // namespace kv
