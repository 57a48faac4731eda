#pragma once
// The on-ring dialog, "Vid ringning": whether a call shows the pop-up and for
// how many seconds, whether the number is announced, whether the title changes
// to the caller's number and whether protected numbers are rejected (all of
// ringning.ini), with a sound test and a pop-up test. Shown without being
// modal; while it is open the main window's start controls stay disabled.
//
// Created once by the program entry and afterwards only shown and hidden. Every
// opening reloads the file. The test buttons change no setting. Main thread only.

#include <QDialog>

#include <string>

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ringlova {

// The sample call of the two tests.
inline constexpr const char* kSoundTestNumber = "044812736";
inline constexpr const char* kPopupTestNumber = "0123987654";
inline constexpr const char* kPopupTestName = "Nils Nilsson-Ekbom";

// The pop-up countdown for a seconds text: the text and "000" as a whole number
// of milliseconds, digits only. Raises std::invalid_argument naming the text
// when it is not one (empty text gives "000", which is 0: no countdown).
int PopupCountdownMs(const std::string& seconds);

class TForm9 : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QCheckBox* CheckBox1;  // ShowPopup
    QLabel* Label1;
    QLineEdit* Edit1;  // PopupSeconds: digits only, at most two
    QLabel* Label2;
    QPushButton* Button2;  // pop-up test
    QGroupBox* GroupBox2;
    QCheckBox* CheckBox2;  // PlaySound
    QPushButton* Button1;  // sound test
    QGroupBox* GroupBox3;
    QCheckBox* CheckBox3;  // ChangeTitle
    QGroupBox* GroupBox4;
    QCheckBox* CheckBox4;  // IgnoreProtected
    QPushButton* Avbryt;
    QPushButton* spara;

    // The main window's "&Vid ringning...": reloads ringning.ini (writing its
    // defaults, with "standard.wav" on the reserved line, when it cannot be
    // read), sets every control, disables the start controls and shows the dialog.
    void Vidringning1Click();

    // "Visa popupp" ticked or not: the seconds field and the pop-up test follow it.
    void CheckBox1Click();
    // "Ljud på/av" (and "Ändra till nummret") clicked: the sound test follows "Ljud på/av".
    void CheckBox2Click();

    // "Testa &ljudet": the nine digit sounds of 044812736, whatever PlaySound holds.
    void Button1Click();

    // "Testa &popupp": the pop-up, modally, with the sample number and name for
    // the seconds now typed (saved or not).
    void Button2Click();

    // "&Spara": rewrites ringning.ini from the controls and takes the values
    // into memory, then closes. A failed write leaves memory unchanged and the
    // dialog open.
    void sparaClick();

    // "&Avbryt": closes, discarding the edits.
    void AvbrytClick();

    // Every closing: clears OnRingDialogOpen and gives the start controls back
    // when the settings dialog is closed too. Closing is always allowed.
    void FormCloseQuery(bool& CanClose);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes like the close box, so the closing steps always run.
    void reject() override;

private:
    void BuildControls();
    void SetTabOrder();
    void ClosingSteps();
};

}  // namespace ringlova
