#pragma once

#include <QString>

namespace kv {

// The computing triggers of quotations (TEKLIF, TEKLIF_SATIR) and orders (SIPARIS,
// SIPARIS_SATIR) as script text (SET TERM blocks included), both kinds made from one
// pattern: the header's insert defaults (T_<H>_BI), document discount (T_<H>_BU1) and
// totals (T_<H>_BU), the lines' computation (T_<H>_SATIR_BI, T_<H>_SATIR_BU) and the
// lines' call back to their header (T_<H>_SATIR_AIUD). They call the shared procedures
// of company.sql, so the company schema script has them after that file; creation and
// upgrade both make them from there.
QString documentTriggerScript();

} // namespace kv
