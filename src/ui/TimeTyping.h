#pragma once

class QTimeEdit;

namespace kv::ui {

// Digits typed into a time editor enter the time wherever the cursor stands: "9" is
// 09:00, "930" 09:30, "1430" 14:30. Without this only the selected part takes them, and
// a clerk who clicked after the minutes types into nothing. Safe to call more than once.
void acceptTypedTime(QTimeEdit *edit);

} // namespace kv::ui
