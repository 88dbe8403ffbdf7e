#pragma once

#include "documents/TypeList.h"

namespace kv {

// "Teklif Tipi": the quotation types the editor's "Teklif Tipi :" offers.
class TFrm_Teklif_Tipi : public TypeListWindow
{
    Q_OBJECT
public:
    explicit TFrm_Teklif_Tipi(QWidget *parent = nullptr);
};

} // namespace kv
