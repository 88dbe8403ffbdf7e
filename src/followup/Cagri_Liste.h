#pragma once

#include "followup/FollowUpList.h"

namespace kv {

// The call list "Görüşme Listesi"; its print follows each call with its products.
class TFrm_Cagri_Liste : public FollowUpList
{
    Q_OBJECT
public:
    explicit TFrm_Cagri_Liste(int mode, QWidget *parent = nullptr);

protected:
    void bindPrintDetails() override;
    void releasePrintDetails() override;
};

} // namespace kv
