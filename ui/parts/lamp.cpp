#include "ui/parts/lamp.h"

#include "ui/parts/error_handler.h"

#include <QMouseEvent>
#include <QPainter>

namespace ringlova {

TLamp::TLamp(QWidget* parent, const QColor& lampColour) : QLabel(parent) {
    setPixmap(DrawLamp(lampColour));
    setFixedSize(15, 15);
}

QPixmap TLamp::DrawLamp(const QColor& lampColour) {
    QPixmap picture(15, 15);
    picture.fill(QColor(128, 128, 128));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(lampColour.darker(170), 1));
    painter.setBrush(lampColour);
    painter.drawEllipse(QRectF(1.5, 1.5, 12, 12));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(4, 4, 3.5, 3.5));
    return picture;
}

void TLamp::paintEvent(QPaintEvent*) {
    // The picture as it is, enabled or not: a label would draw a disabled one
    // grey, and on a green background that looks like the lit green lamp.
    QPainter painter(this);
    painter.drawPixmap(0, 0, pixmap());
}

void TLamp::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TLamp::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click && OnClick) RunGuarded([this] { OnClick(); });
}

}  // namespace ringlova
