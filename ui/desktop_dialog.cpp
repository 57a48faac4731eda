/*
 * Builds the dialog once and refills it at each opening. SkrivbordetClick loads the fields from
 * the settings file and the autostart state, SparaClick writes both back and hides the dialog, and
 * AvbrytClick only hides it, so edits left in the fields are overwritten by the next load. Errors
 * from reading the settings or from saving end up as text in Result.
 */
#include "ui/desktop_dialog.h"

#include "ui/parts/autostart.h"
#include "ui/parts/error_handler.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace ringlova {

TDesktopDialog::TDesktopDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Skrivbordet"));
    auto* layout = new QVBoxLayout(this);

    Notification = new QGroupBox(QStringLiteral("Avisering från skrivbordet vid varje samtal"), this);
    auto* choices = new QVBoxLayout(Notification);
    // Parented to their group, so that assistive tools read them in it.
    NotificationAuto =
        new QRadioButton(QStringLiteral("A&utomatiskt: när popuppen kanske inte syns (Wayland, inget meddelandefält)"),
                         Notification);
    NotificationOn = new QRadioButton(QStringLiteral("A&lltid"), Notification);
    NotificationOff = new QRadioButton(QStringLiteral("Al&drig"), Notification);
    choices->addWidget(NotificationAuto);
    choices->addWidget(NotificationOn);
    choices->addWidget(NotificationOff);
    layout->addWidget(Notification);

    Autostart = new QCheckBox(QStringLiteral("&Starta när jag loggar in"), this);
    layout->addWidget(Autostart);

    Result = new QLabel(this);
    // Error texts are shown as they are; with Qt's automatic format, text that looks like markup
    // would be rendered as rich text.
    Result->setTextFormat(Qt::PlainText);
    Result->setWordWrap(true);
    layout->addWidget(Result);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Avbryt = new QPushButton(QStringLiteral("&Avbryt"), this);
    Spara = new QPushButton(QStringLiteral("S&para"), this);
    Spara->setDefault(true);
    buttons->addWidget(Avbryt);
    buttons->addWidget(Spara);
    layout->addLayout(buttons);

    connect(Spara, &QPushButton::clicked, this, [this] { RunGuarded([this] { SparaClick(); }); });
    connect(Avbryt, &QPushButton::clicked, this, [this] { RunGuarded([this] { AvbrytClick(); }); });
}

void TDesktopDialog::SkrivbordetClick() {
    Result->clear();
    NotificationChoice choice = NotificationChoice::Auto;
    // When reading throws, choice keeps its Auto value, so the dialog still opens with one radio
    // button checked and the error beside it.
    try {
        choice = ReadDesktopSettings().Notification;
    } catch (const std::exception& error) {
        Result->setText(FromCp1252(error.what()));  // saving writes the file anew
    }
    (choice == NotificationChoice::On    ? NotificationOn
     : choice == NotificationChoice::Off ? NotificationOff
                                          : NotificationAuto)
        ->setChecked(true);
    Autostart->setChecked(AutostartEnabled());
    show();
    raise();
    activateWindow();
}

// The three radio buttons share a parent, so Qt keeps at most one of them checked. Auto is the
// fallback: whatever is neither On nor Off is saved as Auto.
NotificationChoice TDesktopDialog::FieldChoice() const {
    if (NotificationOn->isChecked()) return NotificationChoice::On;
    if (NotificationOff->isChecked()) return NotificationChoice::Off;
    return NotificationChoice::Auto;
}

void TDesktopDialog::SparaClick() {
    // The settings file is written before the autostart entry. If the second step throws, the
    // first is already saved; the dialog stays open and another "S&para" writes both again.
    try {
        WriteDesktopSettings({.Notification = FieldChoice()});
        // Written anew when on, so that it starts this program in this folder.
        if (Autostart->isChecked() || AutostartEnabled())
            SetAutostart(Autostart->isChecked(), QCoreApplication::applicationFilePath(), QDir::currentPath());
    } catch (const std::exception& error) {
        Result->setText(FromCp1252(error.what()));
        return;
    }
    hide();
}

void TDesktopDialog::AvbrytClick() { hide(); }

}  // namespace ringlova
