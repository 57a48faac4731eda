#pragma once
// What the tray icon tells beyond the design's plain "Ringlova": whether the
// program listens (a green badge on the icon, and "lyssnar på COM2" in the
// tip) and who called last ("Senaste: 0812345678 Nils Nilsson"). While it does
// not listen and nobody has called, icon and tip are the design's. These are
// state lines under the design's hint (TTrayIcon::SetStateLines), which alone
// is cut to the notification area's 63 characters.
// Main thread only.

#include <QIcon>
#include <QString>
#include <QStringList>

namespace ringlova {

// The tip's state lines: whether the program listens, and the last caller.
QStringList TrayStateLines(bool listening, const QString& port, const QString& lastCaller);

// The icon with a green dot in its lower right corner, at each of its sizes.
QIcon WithListeningBadge(const QIcon& icon);

}  // namespace ringlova
