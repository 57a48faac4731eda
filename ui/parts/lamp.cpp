#include "ui/parts/lamp.h"

#include "ui/parts/error_handler.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ringlova {

TLamp::TLamp(QWidget* parent, const QColor& lampColour) : QLabel(parent), colour_(lampColour) {
    setPixmap(DrawLamp(lampColour));
    setFixedSize(15, 15);
    // Reached with the keyboard too: Tab to it, Space or Enter to click it.
    setFocusPolicy(Qt::StrongFocus);
}

void TLamp::setToolTip(const QString& tip) {
    QLabel::setToolTip(tip);
    setAccessibleName(tip);  // what the lamp does is its name
}

QPixmap TLamp::DrawLamp(const QColor& lampColour, qreal ratio) {
    // Drawn in the screen's pixels, so that it is sharp at any scale.
    QPixmap picture(QSize(15, 15) * ratio);
    picture.setDevicePixelRatio(ratio);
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
    const qreal ratio = devicePixelRatioF();
    if (!qFuzzyCompare(pixmap().devicePixelRatio(), ratio)) setPixmap(DrawLamp(colour_, ratio));
    QPainter painter(this);
    painter.drawPixmap(0, 0, pixmap());
    if (hasFocus()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TLamp::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        if (OnClick) RunGuarded([this] { OnClick(); });
        return;
    }
    QLabel::keyPressEvent(event);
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
