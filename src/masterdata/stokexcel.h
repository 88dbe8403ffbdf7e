#pragma once

#include "masterdata/ExcelImportWindow.h"

namespace kv {

// The product import: rows of a worksheet into new products of the group focused in
// the product page's tree.
class TFrm_Stok_Excel : public ExcelImportWindow
{
    Q_OBJECT
public:
    explicit TFrm_Stok_Excel(QWidget *parent = nullptr);
};

} // namespace kv
