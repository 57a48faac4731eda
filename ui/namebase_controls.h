#pragma once
// Building blocks of the name base window and its two entry dialogs. These
// windows are laid out in pixels, control by control, rather than with Qt
// layouts, so that every control stands where the user has always found it.
// Every function creates a child of the given parent, which owns it.
// Main thread only.

#include "ui/parts/design.h"

#include <QFont>
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace ringlova {

// A label at its design position that sizes itself to its text, as labels of
// the design do. Plain text only: a name from the file is never taken for
// markup.
QLabel* PlaceLabel(QWidget* parent, const QString& text, int left, int top, const QFont& font);

// Changes a label's text and sizes it to the new text, so that a long name
// never spreads over the buttons beside it.
void SetLabelText(QLabel* label, const QString& text);

// A button at its design place. Enter does not press it: the entry dialogs
// have no default button, so Enter in their fields does nothing.
QPushButton* PlaceButton(QWidget* parent, const QString& caption, const QRect& geometry);

// A lowered frame, drawn behind the controls it surrounds.
QFrame* PlaceBevel(QWidget* parent, const QRect& geometry);


}  // namespace ringlova
