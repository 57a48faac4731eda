#pragma once
// Text that comes from outside the program (a caller's name or number, a
// locality, a file name, a broker's or the system's error text) is shown as
// the characters it holds, never read as markup: a name such as
// "<img src=/x.png>" must not make a window load and paint a file.
//
// Labels and message boxes are told so (Qt::PlainText). A tooltip has no such
// setting: Qt reads any text that looks like markup as markup, so the text is
// given to it escaped, in a form that shows the same characters.
// Thread: the user-interface thread only.

#include <QString>

class QLabel;
class QMessageBox;

namespace ringlova {

// The label shows its text as plain text, whatever it is set to later.
QLabel* PlainLabel(QLabel* label);

// Every text of the box (the text, the informative text) as plain text. Call
// it after the texts are set: a box makes its informative label when that text
// is first set.
void MakePlain(QMessageBox& box);

// For a tooltip: the text itself when Qt shows it as plain text, otherwise
// markup that shows exactly its characters.
QString ToolTipText(const QString& plain);

}  // namespace ringlova
