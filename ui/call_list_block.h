#pragma once
// The block action on the main window's call list and in the tray menu:
// "Spärra" in the context menu of a row of the call list (the row under the
// mouse), and "Spärra senaste samtal" for the last call shown.
//
// Thread: the user-interface thread only.

#include <string>

class QAction;
class QMenu;
class QPlainTextEdit;

namespace ringlova {

// Gives the call list a context menu: its own items, then "Spärra" for the row
// under the mouse.
void OfferBlockOnCallList(QPlainTextEdit& memo);

// Adds "Spärra" for the call line to the menu (disabled, with the reason, for a
// withheld caller) and returns it.
QAction* AddBlockRowAction(QMenu& menu, const std::string& line);

// The tray menu's "Spärra senaste samtal", disabled until a call has come.
QAction* AddBlockLastAction(QMenu& menu);

// The last call as the tray action acts on it.
void OfferBlockLast(QAction& action, const std::string& number, const std::string& name, bool blocked);

}  // namespace ringlova
