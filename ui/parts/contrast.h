#pragma once
// Readable text on the backgrounds the program sets itself. The design's text
// colour (black, mostly) stays wherever it is readable; on a background where it
// is not (the blue or green scheme, or a dark desktop's button face) the text
// becomes white or black, whichever reads better. Readable means a contrast
// ratio of at least 4.5:1, as relative luminances are compared for text.
// Main thread only.

#include <QColor>
#include <QPalette>

class QWidget;

namespace ringlova {

inline constexpr double kReadableContrast = 4.5;

// The contrast ratio of two colours, 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// The text colour to use on the background: `preferred` when it is readable
// there, else black or white, whichever contrasts more.
QColor ReadableOn(const QColor& background, const QColor& preferred = QColor(Qt::black));

// After the widget's background role got `background`: its text role, and the
// text of every child that draws its text on it (not filling a background of
// its own, with a text colour of its own), made readable on it.
void MatchTextTo(QWidget& widget, QPalette::ColorRole backgroundRole, const QColor& background);

// A child whose text colour is what it says (a line's coloured state dot)
// keeps that colour when MatchTextTo runs over its window.
void KeepOwnTextColour(QWidget& widget);

}  // namespace ringlova
