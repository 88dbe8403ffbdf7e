#pragma once

#include "followup/FollowUpEditor.h"

namespace kv {

// The appointment editor: one RANDEVU row in Tr_Randevu.
class TFrm_Randevu : public FollowUpEditor
{
    Q_OBJECT
public:
    explicit TFrm_Randevu(QWidget *parent = nullptr);

protected:
    // An appointment needs its customer, who goes and what about.
    QString refusal(QString *column) const override;
};

} // namespace kv
