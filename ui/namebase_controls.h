#pragma once
// Building blocks of the name base window and its two entry dialogs. These
// windows are laid out in pixels, control by control, rather than with Qt
// layouts, so that every control stands where the user has always found it.
// Every function creates a child of the given parent, which owns it.
// Main thread only.

#include <QFont>
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace ringlova {

// A design font by family and pixel size. "MS Sans Serif" has no free metric
// twin, so callers name "Liberation Sans" for it; "Arial" and "Courier New"
// resolve through fontconfig to their metric twins.
QFont NameBaseFont(const char* family, int pixelSize, bool bold = false);

// A label at its design position that sizes itself to its text, as labels of
// the design do. Plain text only: a name from the file is never taken for
// markup.
QLabel* PlaceLabel(QWidget* parent, const QString& text, int left, int top, const QFont& font);

// Changes a label's text and sizes it to the new text, so that a long name
// never spreads over the buttons beside it.
void SetLabelText(QLabel* label, const QString& text);

QPushButton* PlaceButton(QWidget* parent, const QString& caption, const QRect& geometry);

// A lowered frame, drawn behind the controls it surrounds.
QFrame* PlaceBevel(QWidget* parent, const QRect& geometry);

// Moves a top-level window so that it stands in the middle of its screen
// (the primary screen before it has been shown).
void CentreWindowOnScreen(QWidget& window);

}  // namespace ringlova
