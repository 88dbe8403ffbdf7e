#pragma once

#include "followup/QuotationFollowUp.h"

namespace kv {

// The reminder list "Hatırlatma Zamanı Gelen Teklifler": quotations by their reminder date.
class TFrm_Hatirlatma : public QuotationFollowUp
{
    Q_OBJECT
public:
    explicit TFrm_Hatirlatma(QWidget *parent = nullptr);
};

} // namespace kv
