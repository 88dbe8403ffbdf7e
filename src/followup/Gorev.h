#pragma once

#include "followup/FollowUpEditor.h"

namespace kv {

// The task editor: one GOREV row in Tr_Gorev.
class TFrm_Gorev : public FollowUpEditor
{
    Q_OBJECT
public:
    explicit TFrm_Gorev(QWidget *parent = nullptr);

protected:
    // A task cannot end before it starts.
    QString refusal(QString *column) const override;
};

} // namespace kv
