#pragma once

#include "followup/FollowUpEditor.h"

namespace kv {

// The appointment editor: one RANDEVU row in Tr_Randevu.
class TFrm_Randevu : public FollowUpEditor
{
    Q_OBJECT
public:
    explicit TFrm_Randevu(QWidget *parent = nullptr);

    // Opens the editor on a new appointment, an existing one or a copy.
    static int open(QWidget *parent, const Start &start) { return run<TFrm_Randevu>(parent, start); }
};

} // namespace kv
