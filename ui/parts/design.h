#pragma once
// The windows are laid out in pixels as they were designed, with the design's
// fonts; these two helpers are shared by every window. Main thread only.

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace ringlova {

// A design font by family and pixel size. "Arial" and "Courier New" resolve
// through fontconfig to their metric twins; "MS Sans Serif" has none, so
// callers name "Liberation Sans" at the same pixel size in its place.
inline QFont DesignFont(const char* family, int pixelSize, bool bold = false) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Moves a top-level window so that it stands in the middle of its screen (the
// primary screen before it has been shown), frame included.
inline void CentreOnScreen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

}  // namespace ringlova
