/*
 * Defines the global pointer to the report module, null until assigned.
 */
#include "data/datamodul_rapor.h"

namespace kv {

TFrm_DataModule_Rapor *Frm_DataModule_Rapor = nullptr;

} // namespace kv
