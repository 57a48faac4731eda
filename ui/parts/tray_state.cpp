/*
 * Builds the tray's state lines and a copy of an icon with a green dot in the lower right corner
 * of each picture; neither function keeps state.
 */
#include "ui/parts/tray_state.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace ringlova {

QStringList TrayStateLines(bool listening, const QString& port, const QString& lastCaller) {
    QStringList lines;
    if (listening) lines << QStringLiteral("lyssnar på ") + port;
    if (!lastCaller.isEmpty()) lines << QStringLiteral("Senaste: ") + lastCaller;
    return lines;
}

QIcon WithListeningBadge(const QIcon& icon) {
    QIcon badged;
    QList<QSize> sizes = icon.availableSizes();
    // An icon may list no sizes; without these the loop would not run and the result would be
    // empty.
    if (sizes.isEmpty()) sizes = {QSize(16, 16), QSize(22, 22), QSize(32, 32), QSize(48, 48)};
    for (const QSize& size : sizes) {
        QPixmap picture = icon.pixmap(size);
        if (picture.isNull()) continue;
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // Painting is in logical units: 32 pixels at ratio 2 give side 16 and dot 7.2.
        const qreal side = picture.width() / picture.devicePixelRatio();
        const qreal dot = std::max<qreal>(6, side * 0.45);
        painter.setPen(QPen(Qt::white, std::max<qreal>(1, side / 16)));
        painter.setBrush(QColor(0, 200, 0));
        painter.drawEllipse(QRectF(side - dot - 0.5, side - dot - 0.5, dot, dot));
        painter.end();
        badged.addPixmap(picture);
    }
    return badged;
}

}  // namespace ringlova
