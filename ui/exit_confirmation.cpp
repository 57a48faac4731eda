/*
 * Asks for confirmation in a modal window that only its two buttons can close. Each button's
 * handler sets closing_ around its call of done, and reject and closeEvent refuse while the flag
 * is false. "&Ja avsluta" then ends the program, while "&Nej fortsätt logga samtal" just returns
 * control to the caller of ShowModal.
 */
#include "ui/exit_confirmation.h"

#include "ui/parts/contrast.h"
#include "ui/parts/design.h"
#include "ui/parts/error_handler.h"
#include "ui/program_end.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace ringlova {

namespace {
QLabel* TextLine(QWidget* parent, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QPushButton* Button(QWidget* parent, const QString& caption, QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setFont(DesignFont("Arial", 13, true));
    QPalette palette = button->palette();
    // The caption colour is derived from the palette's own button colour, so that it stays legible
    // when the desktop uses a dark scheme.
    palette.setColor(QPalette::ButtonText, ReadableOn(palette.color(QPalette::Button)));
    button->setPalette(palette);
    button->setGeometry(geometry);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them. Here the answer takes a click, Space or the caption's mnemonic.
    button->setAutoDefault(false);
    return button;
}
}  // namespace

TForm11::TForm11(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Avsluta Ringlova?"));
    setFont(DesignFont("Liberation Sans", 11));  // stands in for MS Sans Serif
    setFixedSize(309, 93);
    setModal(true);

    Label1 = TextLine(this, QStringLiteral("Ringlova är aktiverat."), 8, 8);
    Label2 = TextLine(this, QStringLiteral("Om du avslutar kommer det ej att registreras några samtal!"), 7, 23);
    Label3 = TextLine(this, QStringLiteral("Vill du fortfarande avsluta Ringlova?"), 8, 39);
    tabort = Button(this, QStringLiteral("&Ja avsluta"), QRect(6, 62, 103, 25));
    Button1 = Button(this, QStringLiteral("&Nej fortsätt logga samtal"), QRect(116, 62, 187, 25));
    connect(tabort, &QPushButton::clicked, this, [this] { RunGuarded([this] { tabortClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
}

void TForm11::ShowModal() {
    CentreOnScreen(*this);
    exec();
}

void TForm11::tabortClick() {
    // The flag is true only while done runs, so that a reject or close event arriving during it is
    // let through. The window is closed before the program is ended.
    closing_ = true;
    done(QDialog::Accepted);
    closing_ = false;
    EndProgramAtOnce();
}

void TForm11::Button1Click() {
    closing_ = true;
    done(QDialog::Rejected);
    closing_ = false;
}

void TForm11::reject() {
    // Escape arrives here; returning without calling the base class keeps exec running.
    if (closing_) QDialog::reject();
}

void TForm11::closeEvent(QCloseEvent* event) {
    if (closing_)
        event->accept();
    else
        event->ignore();
}

}  // namespace ringlova
