#pragma once

#include "documents/TypeList.h"

namespace kv {

// "Sipariş Tipi": the order types the order editor's "Sipariş Tipi :" offers.
class TFrm_Siparis_Tipi : public TypeListWindow
{
    Q_OBJECT
public:
    explicit TFrm_Siparis_Tipi(QWidget *parent = nullptr);
};

} // namespace kv
