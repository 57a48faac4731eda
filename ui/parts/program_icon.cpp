#include "ui/parts/program_icon.h"

#include "ui/parts/design.h"

#include <QPainter>
#include <QPixmap>

namespace ringlova {

namespace {

QIcon DrawnIcon() {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 128));
        painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        // A red R over a maroon shadow, like the window's title.
        painter.setFont(DesignFont("Arial", 13, true));
        painter.setPen(QColor(128, 0, 0));
        painter.drawText(QRectF(1.5, 1.5, 15, 15), Qt::AlignCenter, QStringLiteral("R"));
        painter.setPen(QColor(255, 0, 0));
        painter.drawText(QRectF(0.5, 0, 15, 15), Qt::AlignCenter, QStringLiteral("R"));
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace

QIcon ProgramIcon() {
    // The installed icon theme's, at every size; drawn here when not installed.
    return QIcon::fromTheme(QStringLiteral("ringlova"), DrawnIcon());
}

}  // namespace ringlova
