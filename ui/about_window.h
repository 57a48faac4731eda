#pragma once
// TForm4, "Om Ringlova": the product name with its shadow, the version and the
// two lines of the tag line on a navy ground; "&Avbryt" closes it. Shown modally
// from the main window's "&Hjälp" menu. Its colours never follow the colour menus.
//
// Lifetime: created hidden with the other windows, kept for the whole run.
// Thread: the user-interface thread only.

#include <QDialog>

class QLabel;
class QPushButton;

namespace ringlova {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    QLabel* Label1;  // "Ringlova", red
    QLabel* Label2;  // its maroon shadow
    QLabel* Label3;  // "v1.7"
    QLabel* Label4;  // "Den svenska nummerpresentatören"
    QLabel* Label5;  // "för Windows 95 / NT"
    QPushButton* Avbryt;

    // Shows the window modally until "&Avbryt" or the close box closes it.
    void ShowModal();
    void AvbrytClick();
};

}  // namespace ringlova
