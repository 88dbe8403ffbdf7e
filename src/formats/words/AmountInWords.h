#pragma once

#include <QString>

namespace kv {

// A document total in words as the printed templates show it: the whole part in
// English words (truncated toward zero), a space, "%" and the two decimals rounded on
// their own ("one thousand two hundred thirty four %56"; 2.999 gives "two %00").
QString amountInWords(double value);

} // namespace kv
