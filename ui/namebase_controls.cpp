/*
 * Creates labels, buttons and frames at fixed pixel positions as children of a given parent.
 */
#include "ui/namebase_controls.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace ringlova {

QLabel* PlaceLabel(QWidget* parent, const QString& text, int left, int top, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->move(left, top);
    // Comes after the format and font are set, because adjustSize measures the text with them.
    SetLabelText(label, text);
    return label;
}

void SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

QPushButton* PlaceButton(QWidget* parent, const QString& caption, const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    button->setFont(DesignFont("Arial", 13, true));
    button->setGeometry(geometry);
    return button;
}

QFrame* PlaceBevel(QWidget* parent, const QRect& geometry) {
    auto* bevel = new QFrame(parent);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(geometry);
    // Goes beneath the siblings that exist already; controls created later are stacked above it
    // anyway.
    bevel->lower();
    return bevel;
}

}  // namespace ringlova
