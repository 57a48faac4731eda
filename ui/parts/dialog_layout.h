#pragma once
// Small layout helpers shared by the settings and on-ring dialogs: the fonts of
// the design, the fixed close-box-only frame, and centring on the screen.
// Main thread only.

#include "ui/parts/design.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace ringlova {

// Group boxes and captioned frames drawn as the design has them: the caption
// on the frame's top line, which breaks around it, rather than above the frame,
// so that the controls laid out in pixels inside it do not cross the frame.
inline void DrawCaptionOnFrame(QWidget& groupBox) {
    static QStyle* const style = QStyleFactory::create(QStringLiteral("Windows"));
    if (style) groupBox.setStyle(style);
}

inline QFont DialogDefaultFont() { return DesignFont("Liberation Sans", 11); }

// A fixed border with only a close box, and the client size of the design.
inline void MakeFixedDialogFrame(QWidget& window, int clientWidth, int clientHeight) {
    window.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint);
    window.setFixedSize(clientWidth, clientHeight);
}

// A control at its design place and size.
template <typename T>
T* Place(T* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A label at its design place; it sizes itself to its caption.
inline QLabel* PlaceLabel(QLabel* label, int left, int top) {
    label->move(left, top);
    label->adjustSize();
    return label;
}

// The dialogs' buttons: Arial bold 13 px, and never pressed by Enter in a text
// field (the design has no default button).
inline QPushButton* MakeButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    button->setFont(DesignFont("Arial", 13, true));
    return button;
}

}  // namespace ringlova
