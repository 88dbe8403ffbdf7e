#pragma once

#include "followup/FollowUpEditor.h"

namespace kv {

// The task editor: one GOREV row in Tr_Gorev.
class TFrm_Gorev : public FollowUpEditor
{
    Q_OBJECT
public:
    explicit TFrm_Gorev(QWidget *parent = nullptr);

    // Opens the editor on a new task, an existing one or a copy.
    static int open(QWidget *parent, const Start &start) { return run<TFrm_Gorev>(parent, start); }
};

} // namespace kv
