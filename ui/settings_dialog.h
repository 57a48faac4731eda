#pragma once
// The settings dialog, "Inställningar": the port, the modem's caller-ID
// initialisation command, the search string and the two start-up choices, the
// first five values of ringlova.ini. Shown without being modal, and only while
// not listening (its menu is disabled then); while it is open the main window's
// start controls stay disabled.
//
// Created once by the program entry and afterwards only shown and hidden. Every
// opening reloads the file, so edits that were cancelled are never shown again.
// Main thread only.

#include <QDialog>

#include <string>

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ringlova {

class TModemChooser;

class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);

    // The four port buttons stand directly on the window (the "Com port" frame
    // only surrounds them), so they are one group with exactly one ticked.
    QGroupBox* DBRadioGroup1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QGroupBox* DBRadioGroup2;
    QCheckBox* CheckBox1;  // ActivateAtStart
    QCheckBox* CheckBox2;  // MinimizeAtStart
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* Edit1;  // InitString
    QGroupBox* GroupBox2;
    QLabel* Label3;
    QLineEdit* Edit2;  // SearchString
    QPushButton* Avbryt;
    QPushButton* Spara;
    // Beside the port choice: finds and tries the modem (ui/modem_chooser.h);
    // its "Använd" ticks the port and fills Edit1, which "&Spara" then saves.
    QPushButton* ValjModem;

    // The main window's "&Inställningar...": reloads the five values from the
    // file (writing the short defaults when it cannot be read), sets every
    // control from them, disables the start controls and shows the dialog.
    void Installningar2Click();

    // "&Spara": rewrites ringlova.ini from the controls and the colour marks,
    // then takes the five values into memory and closes. A failed write leaves
    // memory unchanged and the dialog open.
    void SparaClick();

    // "&Avbryt": closes, discarding the edits.
    void AvbrytClick();

    // Every closing: clears SettingsDialogOpen and gives the start controls back
    // when the on-ring dialog is closed too. Closing is always allowed.
    void FormCloseQuery(bool& CanClose);

    // The digit on the caption of the ticked port button.
    std::string TickedPortDigit() const;

    // "&Välj modem...": opens the chooser, offering the ticked port.
    void ValjModemClick();
    TModemChooser& Chooser();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes like the close box, so the closing steps always run.
    void reject() override;

private:
    void BuildControls();
    void SetTabOrder();
    void ClosingSteps();

    TModemChooser* chooser_ = nullptr;  // made at its first use
};

}  // namespace ringlova
