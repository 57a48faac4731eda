#pragma once
// Escape closes a plain window (the name base window, the log viewer) as it
// closes the dialogs. While a list of the window is dropped down (a combo
// box's, a date field's calendar), Escape closes that list only, as a user
// expects from every list.

#include <functional>

class QWidget;

namespace ringlova {

// `close` runs inside the standard error handler.
void CloseOnEscape(QWidget& window, std::function<void()> close);

}  // namespace ringlova
