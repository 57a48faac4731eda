#pragma once
// The one block action ("Spärra") as the windows offer it: the pop-up, a row of
// the main window's call list and the tray menu's "Spärra senaste samtal". Each
// gives the caller the reject flag through BlockCaller (namebase/block_caller.h).
// A withheld caller cannot be blocked: the action is then disabled, and its
// tooltip says why.
//
// Thread: the user-interface thread only.

#include <QString>

#include <string>

class QAction;
class QWidget;

namespace ringlova {

// "Spärra", "Spärra senaste samtal".
QString BlockCaption();
QString BlockLastCaption();

// Why the action is off, for its tooltip; empty when it can be used.
QString WhyNotBlockable(const std::string& number);

// Enables the action for the number, or disables it with the reason as tooltip.
void OfferBlock(QAction& action, const std::string& number);

// "Numret är redan spärrat", the tooltip of an action whose caller is blocked.
QString AlreadyBlockedTip();

// The name a call showed, as the name of a new entry: nothing for the program's
// own texts for no name and a withheld caller.
std::string EntryNameOfCall(const std::string& shownName);

// Blocks the caller (BlockCaller) and refreshes the name base window when it is
// open. What was done, as a short text for the user ("Spärrat: 0812345678").
// Raises what BlockCaller raises.
QString BlockCallerNow(const std::string& number, const std::string& shownName);

}  // namespace ringlova
