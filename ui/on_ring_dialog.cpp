#include "ui/on_ring_dialog.h"

#include "core/number_announcer.h"
#include "settings/settings_files.h"
#include "ui/dialog_start_controls.h"
#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/parts/dialog_layout.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/ttimer.h"
#include "ui/popup.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace ringlova {

namespace {

constexpr int kClientWidth = 183;
constexpr int kClientHeight = 330;

// The seconds field takes two characters as the user types.
constexpr int kSecondsLength = 2;

// The reserved line written when the dialog finds ringning.ini missing.
constexpr const char* kDialogReservedLine = "standard.wav";

const char* Flag(const QCheckBox* box) { return box->isChecked() ? "1" : "0"; }

}  // namespace

int PopupCountdownMs(const std::string& seconds) {
    // Digits only, as the call pipeline reads the same text: a countdown is
    // never negative.
    const std::string text = seconds + "000";
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.front() == '-') {
        throw std::invalid_argument("\"" + text + "\" is not a valid whole number");
    }
    return value;
}

TForm9::TForm9(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Vid ringning"));
    setFont(DialogDefaultFont());
    MakeFixedDialogFrame(*this, kClientWidth, kClientHeight);
    BuildControls();
    SetTabOrder();

    connect(CheckBox1, &QCheckBox::toggled, this, [this] { RunGuarded([this] { CheckBox1Click(); }); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { RunGuarded([this] { CheckBox2Click(); }); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { RunGuarded([this] { CheckBox2Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button2Click(); }); });
    connect(spara, &QPushButton::clicked, this, [this] { RunGuarded([this] { sparaClick(); }); });
    connect(Avbryt, &QPushButton::clicked, this, [this] { RunGuarded([this] { AvbrytClick(); }); });
}

void TForm9::BuildControls() {
    GroupBox1 = Place(new QGroupBox(QStringLiteral(" Popupp vid ringning "), this), 8, 6, 169, 99);
    CheckBox1 = Place(new QCheckBox(QStringLiteral("Visa popupp"), GroupBox1), 8, 20, 85, 17);
    Label1 = PlaceLabel(new QLabel(QStringLiteral("Popupp visas i"), GroupBox1), 8, 40);
    Edit1 = Place(new QLineEdit(GroupBox1), 83, 38, 24, 24);
    Edit1->setFont(DesignFont("Courier New", 13));
    Edit1->setMaxLength(kSecondsLength);
    // Whole seconds only; the pipeline appends "000" to what is saved here.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), Edit1));
    Label2 = PlaceLabel(new QLabel(QStringLiteral("sekunder."), GroupBox1), 111, 40);
    Label1->setBuddy(Edit1);
    Edit1->setAccessibleName(QStringLiteral("Popupp visas i sekunder"));
    Button2 = Place(MakeButton(QStringLiteral("Testa &popupp"), GroupBox1), 8, 66, 153, 25);

    GroupBox2 = Place(new QGroupBox(QStringLiteral(" Ljud vid ringning "), this), 8, 112, 169, 81);
    CheckBox2 = Place(new QCheckBox(QStringLiteral("Ljud på/av"), GroupBox2), 11, 20, 79, 17);
    Button1 = Place(MakeButton(QStringLiteral("Testa &ljudet"), GroupBox2), 10, 45, 151, 25);

    GroupBox3 = Place(new QGroupBox(QStringLiteral(" Fönsterrubriken "), this), 8, 200, 169, 43);
    CheckBox3 = Place(new QCheckBox(QStringLiteral("Ändra till nummret"), GroupBox3), 8, 18, 115, 17);

    GroupBox4 = Place(new QGroupBox(QStringLiteral(" Ignorera "), this), 8, 248, 169, 41);
    // Our check mark and font take a few pixels more than the design's 153:
    // the box reaches to the frame so that its caption is not cut off.
    CheckBox4 = Place(new QCheckBox(QStringLiteral("Ignorera skyddade nummer"), GroupBox4), 8, 16, 159, 17);

    for (QGroupBox* frame : {GroupBox1, GroupBox2, GroupBox3, GroupBox4}) DrawCaptionOnFrame(*frame);

    Avbryt = Place(MakeButton(QStringLiteral("&Avbryt"), this), 8, 296, 81, 25);
    spara = Place(MakeButton(QStringLiteral("&Spara"), this), 88, 296, 89, 25);
}

void TForm9::SetTabOrder() {
    // The design's order of the groups: pop-up, sound, title, the two buttons,
    // and the protected numbers last.
    QWidget* order[] = {CheckBox1, Edit1, Button2, CheckBox2, Button1, CheckBox3, Avbryt, spara, CheckBox4};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm9::Vidringning1Click() {
    // The file is loaded before the start controls are taken away, so that a
    // file that cannot be read or created leaves them usable.
    if (RingSettingsMissing()) WriteRingDefaults(kDialogReservedLine);
    RingSettings& held = Held().Ring;
    LoadRingSettings(held);
    DisableStartControls();

    CheckBox1->setChecked(IsOn(held.ShowPopup));
    CheckBox1Click();
    CheckBox2->setChecked(IsOn(held.PlaySound));
    CheckBox2Click();
    CheckBox3->setChecked(IsOn(held.ChangeTitle));
    CheckBox4->setChecked(IsOn(held.IgnoreProtected));
    // The field limits what is typed, not what it is given: a longer text from
    // a hand-edited file is shown whole, so that saving unchanged keeps it.
    const QString seconds = FromCp1252(held.PopupSeconds);
    Edit1->setMaxLength(std::max<int>(kSecondsLength, static_cast<int>(seconds.size())));
    Edit1->setText(seconds);

    Held().OnRingDialogOpen = true;
    if (!isVisible()) {
        CentreOnScreen(*this);
        show();
    }
    raise();
    activateWindow();
}

// The pop-up box rules its seconds field and the pop-up test.
void TForm9::CheckBox1Click() {
    const bool on = CheckBox1->isChecked();
    Edit1->setEnabled(on);
    Button2->setEnabled(on);
}

// The sound box rules the sound test.
void TForm9::CheckBox2Click() { Button1->setEnabled(CheckBox2->isChecked()); }

void TForm9::Button1Click() {
    if (TForm2* main = Forms().Form2) main->Announcer().PlayDigits(kSoundTestNumber);
}

void TForm9::Button2Click() {
    TForm8* popup = Forms().Form8;
    if (!popup) return;
    // A text that is no whole number fails here, before the pop-up changes.
    const int countdownMs = PopupCountdownMs(ToCp1252(Edit1->text()));
    popup->Timer1->SetInterval(countdownMs);
    popup->Label1->setText(QString::fromLatin1(kPopupTestNumber));
    popup->Label1->adjustSize();
    popup->Label2->setText(QString::fromLatin1(kPopupTestName));
    popup->Label2->adjustSize();
    popup->Timer1->SetEnabled(true);
    popup->ShowModal();  // refused while the pop-up is up for a call
}

void TForm9::sparaClick() {
    // The file is replaced whole, so the values reach memory together once it
    // has been written; a failed write changes neither file nor memory.
    RingSettings values = Held().Ring;
    values.ShowPopup = Flag(CheckBox1);
    values.PopupSeconds = ToCp1252(Edit1->text());
    values.PlaySound = Flag(CheckBox2);
    values.ChangeTitle = Flag(CheckBox3);
    values.IgnoreProtected = Flag(CheckBox4);
    SaveRingSettings(values);

    RingSettings& held = Held().Ring;
    held.ShowPopup = values.ShowPopup;
    held.PopupSeconds = values.PopupSeconds;
    held.PlaySound = values.PlaySound;
    held.ChangeTitle = values.ChangeTitle;
    held.IgnoreProtected = values.IgnoreProtected;
    ClosingSteps();
    close();
}

void TForm9::AvbrytClick() {
    ClosingSteps();
    close();
}

void TForm9::FormCloseQuery(bool& CanClose) {
    ClosingSteps();
    CanClose = true;
}

void TForm9::ClosingSteps() {
    Held().OnRingDialogOpen = false;
    RestoreStartControlsWhenNoDialogOpen();
}

void TForm9::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    RunGuarded([this, &canClose] { FormCloseQuery(canClose); });
    // Not QDialog's own: that would go through reject(), which closes again.
    if (canClose) event->accept(); else event->ignore();
}

void TForm9::reject() { close(); }

}  // namespace ringlova
