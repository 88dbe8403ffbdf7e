#pragma once

#include "followup/QuotationFollowUp.h"

namespace kv {

// The validity list "Geçerlilik Süresi Gelen Teklifler": open quotations by their validity date.
class TFrm_Onayi_Gelen : public QuotationFollowUp
{
    Q_OBJECT
public:
    explicit TFrm_Onayi_Gelen(QWidget *parent = nullptr);
};

} // namespace kv
