#include "ui/settings_dialog.h"

#include "settings/colour_codes.h"
#include "settings/settings_files.h"
#include "ui/colour_schemes.h"
#include "ui/dialog_start_controls.h"
#include "ui/forms.h"
#include "ui/modem_chooser.h"
#include "ui/parts/dialog_layout.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/line_field_validator.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace ringlova {

namespace {

// The design's window, and a row under the port choice for "Välj modem...":
// the controls below it keep their places, one row lower.
constexpr int kModemRow = 28;
constexpr int kClientWidth = 176;
constexpr int kClientHeight = 244 + kModemRow;

}  // namespace

TForm10::TForm10(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Inställningar"));
    setFont(DialogDefaultFont());
    MakeFixedDialogFrame(*this, kClientWidth, kClientHeight);
    BuildControls();
    SetTabOrder();

    connect(Spara, &QPushButton::clicked, this, [this] { RunGuarded([this] { SparaClick(); }); });
    connect(Avbryt, &QPushButton::clicked, this, [this] { RunGuarded([this] { AvbrytClick(); }); });
    connect(ValjModem, &QPushButton::clicked, this, [this] { RunGuarded([this] { ValjModemClick(); }); });
}

TModemChooser& TForm10::Chooser() {
    if (!chooser_) {
        chooser_ = new TModemChooser(this);
        chooser_->OnUse = [this](const std::string& digit, const std::string& initString) {
            for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
                if (ToCp1252(button->text()) == digit) button->setChecked(true);
            }
            Edit1->setText(FromCp1252(initString));
        };
    }
    return *chooser_;
}

void TForm10::ValjModemClick() { Chooser().Open(TickedPortDigit()); }

void TForm10::BuildControls() {
    const QFont arial13 = DesignFont("Arial", 13, true);

    // The frames first, so that the buttons standing on the window lie above them.
    DBRadioGroup1 = Place(new QGroupBox(QStringLiteral("Com port"), this), 8, 6, 73, 67);
    DBRadioGroup1->setFont(arial13);
    DBRadioGroup2 = Place(new QGroupBox(QStringLiteral("Vid start"), this), 84, 6, 85, 67);
    DBRadioGroup2->setFont(arial13);

    // In their group, so that assistive tools read them as its choices: the
    // same places in the window (the group lies at 8, 6).
    RadioButton1 = Place(new QRadioButton(QStringLiteral("1"), DBRadioGroup1), 6, 20, 31, 18);
    RadioButton2 = Place(new QRadioButton(QStringLiteral("2"), DBRadioGroup1), 6, 41, 28, 17);
    RadioButton3 = Place(new QRadioButton(QStringLiteral("3"), DBRadioGroup1), 39, 20, 31, 17);
    RadioButton4 = Place(new QRadioButton(QStringLiteral("4"), DBRadioGroup1), 39, 41, 31, 17);
    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        button->setFont(arial13);
    }
    RadioButton2->setChecked(true);

    const QFont arial11 = DesignFont("Arial", 11, true);
    CheckBox1 = Place(new QCheckBox(QStringLiteral("Aktivera"), this), 90, 25, 69, 17);
    CheckBox1->setFont(arial11);
    CheckBox2 = Place(new QCheckBox(QStringLiteral("Minimera"), this), 90, 47, 74, 17);
    CheckBox2->setFont(arial11);

    ValjModem = Place(MakeButton(QStringLiteral("&Välj modem..."), this), 8, 76, 161, 24);
    ValjModem->setToolTip(QStringLiteral("Hitta modemet, prova det och välj port och initieringssträng"));

    GroupBox1 = Place(new QGroupBox(QStringLiteral(" CID initialiserings sträng "), this), 8, 75 + kModemRow, 161, 64);
    Label1 = PlaceLabel(new QLabel(QStringLiteral("Exempel: AT#CID=4"), GroupBox1), 10, 18);
    Edit1 = Place(new QLineEdit(GroupBox1), 10, 36, 135, 21);

    GroupBox2 = Place(new QGroupBox(QStringLiteral(" Söknings sträng "), this), 8, 141 + kModemRow, 161, 61);
    Label3 = PlaceLabel(new QLabel(QStringLiteral("Normalt: NMBR ="), GroupBox2), 12, 16);
    Edit2 = Place(new QLineEdit(GroupBox2), 12, 34, 85, 21);

    // Both texts become lines of ringlova.ini, which holds CP1252: accept nothing
    // it cannot hold, and no line end that would split a value's line.
    for (QLineEdit* edit : {Edit1, Edit2}) edit->setValidator(new LineFieldValidator(edit));
    // The frames' captions name the fields; the texts above them are examples.
    Edit1->setAccessibleName(QStringLiteral("CID initialiseringssträng"));
    Edit2->setAccessibleName(QStringLiteral("Sökningssträng"));
    Label1->setBuddy(Edit1);
    Label3->setBuddy(Edit2);
    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        button->setAccessibleName(QStringLiteral("COM") + button->text());

    for (QGroupBox* frame : {DBRadioGroup1, DBRadioGroup2, GroupBox1, GroupBox2}) DrawCaptionOnFrame(*frame);

    Avbryt = Place(MakeButton(QStringLiteral("&Avbryt"), this), 8, 213 + kModemRow, 81, 25);
    Spara = Place(MakeButton(QStringLiteral("&Spara"), this), 88, 213 + kModemRow, 81, 25);
}

void TForm10::SetTabOrder() {
    QWidget* order[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4, ValjModem, CheckBox1,
                        CheckBox2,    Edit1,        Edit2,        Avbryt,       Spara};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

std::string TForm10::TickedPortDigit() const {
    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        if (button->isChecked()) return ToCp1252(button->text());
    }
    return Held().Main.PortDigit;  // not reached: one button is always ticked
}

void TForm10::Installningar2Click() {
    // The file is loaded before the start controls are taken away, so that a
    // file that cannot be read or created leaves them usable.
    if (MainSettingsMissing()) WriteMainDefaults(MainDefaults::Short);
    MainSettings& held = Held().Main;
    LoadMainSettings(held, 5);
    DisableStartControls();

    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        // Any other digit leaves the buttons as they were.
        if (ToCp1252(button->text()) == held.PortDigit) button->setChecked(true);
    }
    Edit1->setText(FromCp1252(held.InitString));
    Edit2->setText(FromCp1252(held.SearchString));
    CheckBox1->setChecked(IsOn(held.ActivateAtStart));
    CheckBox2->setChecked(IsOn(held.MinimizeAtStart));

    // The design's outer height of 270 is its client of 244 under a 26-pixel
    // title bar; the window manager draws our frame, so the client is restored.
    setFixedSize(kClientWidth, kClientHeight);
    Held().SettingsDialogOpen = true;

    if (!isVisible()) {
        CentreOnScreen(*this);
        show();
    }
    raise();
    activateWindow();
}

void TForm10::SparaClick() {
    MainSettings values = Held().Main;
    values.PortDigit = TickedPortDigit();
    values.InitString = ToCp1252(Edit1->text());
    values.SearchString = ToCp1252(Edit2->text());
    values.ActivateAtStart = CheckBox1->isChecked() ? "1" : "0";
    values.MinimizeAtStart = CheckBox2->isChecked() ? "1" : "0";
    values.BackgroundCode = MarkedColourCode(ColourGroup::Background);
    values.TextBoxCode = MarkedColourCode(ColourGroup::TextBox);
    SaveMainSettings(values);  // an error ends here: memory unchanged, dialog open

    MainSettings& held = Held().Main;
    held.PortDigit = values.PortDigit;
    held.InitString = values.InitString;
    held.SearchString = values.SearchString;
    held.ActivateAtStart = values.ActivateAtStart;
    held.MinimizeAtStart = values.MinimizeAtStart;
    ClosingSteps();
    close();
}

void TForm10::AvbrytClick() {
    ClosingSteps();
    close();
}

void TForm10::FormCloseQuery(bool& CanClose) {
    ClosingSteps();
    CanClose = true;
}

void TForm10::ClosingSteps() {
    if (chooser_) chooser_->close();  // its choice belongs to this opening
    Held().SettingsDialogOpen = false;
    RestoreStartControlsWhenNoDialogOpen();
}

void TForm10::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    RunGuarded([this, &canClose] { FormCloseQuery(canClose); });
    // Not QDialog's own: that would go through reject(), which closes again.
    if (canClose) event->accept(); else event->ignore();
}

void TForm10::reject() { close(); }

}  // namespace ringlova
