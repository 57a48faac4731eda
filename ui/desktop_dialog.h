#pragma once
// "Skrivbordet": how the program meets the desktop. Edits ringlova-desktop.ini
// (settings/desktop_settings.h), whether a desktop notification comes with each
// call, and "Starta när jag loggar in", the entry in the user's autostart folder
// (ui/parts/autostart.h). "S&para" writes both; a failure is shown in the
// dialog, which then stays open.
//
// Lifetime: created once by the program entry, hidden, kept for the whole run.
// Thread: the user-interface thread only.

#include "settings/desktop_settings.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ringlova {

class TDesktopDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDesktopDialog(QWidget* parent = nullptr);

    // Fills the fields from the file and the autostart folder, and shows the dialog.
    void SkrivbordetClick();
    void SparaClick();
    void AvbrytClick();

    QGroupBox* Notification;
    QRadioButton *NotificationAuto, *NotificationOn, *NotificationOff;
    QCheckBox* Autostart;
    QLabel* Result;
    QPushButton *Avbryt, *Spara;

    NotificationChoice FieldChoice() const;
};

}  // namespace ringlova
