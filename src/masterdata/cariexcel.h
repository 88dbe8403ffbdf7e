#pragma once

#include "masterdata/ExcelImportWindow.h"

namespace kv {

// The customer import: rows of a worksheet into new customers of the group focused
// in the tree of customer groups.
class TFrm_Cari_Excel : public ExcelImportWindow
{
    Q_OBJECT
public:
    explicit TFrm_Cari_Excel(QWidget *parent = nullptr);
};

} // namespace kv
