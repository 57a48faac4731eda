/*
 * Shows a small modal box with the program's name, version and a button that closes it. The
 * constructor builds the whole window at fixed pixel positions, with Text making each label;
 * ShowModal then centres it and blocks until AvbrytClick or the title bar's close button ends it.
 */
#include "ui/about_window.h"

#include "ui/parts/design.h"
#include "ui/parts/error_handler.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace ringlova {

namespace {
// The label belongs to parent, which deletes it. The font has to be set before adjustSize, which
// fits the label to the text in that font.
QLabel* Text(QWidget* parent, const QString& text, const QFont& font, const QColor& colour, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(at);
    label->adjustSize();
    return label;
}

}  // namespace

TForm4::TForm4(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Om Ringlova"));
    setFixedSize(320, 200);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(palette);

    // The shadow first, so the red name lies above it, one pixel right and three down.
    Label2 = Text(this, QStringLiteral("Ringlova"), DesignFont("Arial", 48, true), QColor(128, 0, 0), QPoint(59, 17));
    Label1 = Text(this, QStringLiteral("Ringlova"), DesignFont("Arial", 48, true), QColor(255, 0, 0), QPoint(58, 14));
    Label3 = Text(this, QStringLiteral("v1.7"), DesignFont("Arial", 16, true), Qt::white, QPoint(240, 70));
    Label4 = Text(this, QStringLiteral("Den svenska nummerpresentatören"), DesignFont("Arial", 14, true), Qt::white, QPoint(0, 100));
    Label5 = Text(this, QStringLiteral("för Windows 95 / NT"), DesignFont("Arial", 14, true), Qt::white, QPoint(0, 120));
    for (QLabel* line : {Label4, Label5}) line->move((width() - line->width()) / 2, line->y());

    Avbryt = new QPushButton(QStringLiteral("&Avbryt"), this);
    Avbryt->setFont(DesignFont("Arial", 13, true));
    // Centred by its numbers: 110 + 100 + 110 = 320.
    Avbryt->setGeometry(110, 160, 100, 25);
    // With this as the context object, the connection ends when the dialog is destroyed.
    connect(Avbryt, &QPushButton::clicked, this, [this] { RunGuarded([this] { AvbrytClick(); }); });
}

void TForm4::ShowModal() {
    CentreOnScreen(*this);
    exec();
}

void TForm4::AvbrytClick() { done(QDialog::Rejected); }

}  // namespace ringlova
