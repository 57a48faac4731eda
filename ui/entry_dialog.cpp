/*
 * Builds the fields that the two entry dialogs share and handles their closing. The buttons call
 * okClick and avbrytClick, which the derived dialogs supply, while done runs FormCloseQuery before
 * Qt closes the window. The name base window is reached through Forms().Form3 and skipped when it
 * is null.
 */
#include "ui/entry_dialog.h"

#include "namebase/number_forms.h"

#include "ui/forms.h"
#include "ui/namebase_controls.h"
#include "ui/namebase_window.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/line_field_validator.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace ringlova {

TEntryDialog::TEntryDialog(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    setFont(DesignFont("Liberation Sans", 11));
    setAutoFillBackground(true);

    Bevel2 = PlaceBevel(this, QRect(6, 10, 176, 266));
    Bevel1 = PlaceBevel(this, QRect(180, 10, 144, 266));

    const QFont heading = DesignFont("Arial", 11, true);
    Label1 = PlaceLabel(this, QStringLiteral("Telefonnummer: (inkl riktnr)"), 18, 21, heading);
    Label2 = PlaceLabel(this, QStringLiteral("Namn:"), 18, 70, heading);
    Label3 = PlaceLabel(this, QStringLiteral("Enskillda inställningar:"), 192, 21, heading);

    Edit1 = new QLineEdit(this);
    Edit1->setFont(DesignFont("Courier New", 13, true));
    Edit1->setGeometry(17, 40, 107, 24);
    // The longer limit leaves room for separators: "+46 70-111 22 33" is 16 characters, more than
    // the 12 of kNumberLength. StoredNumber applies the limit on digits.
    Edit1->setMaxLength(kTypedNumberLength);
    Edit1->setValidator(new LineFieldValidator(Edit1));

    Edit2 = new QLineEdit(this);
    Edit2->setFont(DesignFont("Courier New", 11));
    Edit2->setGeometry(17, 87, 150, 22);
    Edit2->setMaxLength(kNameLength);
    Edit2->setValidator(new LineFieldValidator(Edit2));

    avbryt = PlaceButton(this, QStringLiteral("&Avbryt"), QRect(19, 244, 77, 25));
    ok = PlaceButton(this, QStringLiteral("&OK"), QRect(96, 244, 75, 25));

    CheckBox2 = new QCheckBox(QStringLiteral("Ignorera vid ringning"), this);
    CheckBox2->setGeometry(190, 39, 127, 16);

    Label10 = PlaceComplaint(QStringLiteral("Felaktigt tecken"), 17, 145);
    Label11 = PlaceComplaint(QStringLiteral("i namnet (:)"), 16, 160);

    // The captions name their fields (for assistive tools too).
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, ok);
    setTabOrder(ok, avbryt);
    setTabOrder(avbryt, CheckBox2);

    connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { okClick(); }); });
    connect(avbryt, &QPushButton::clicked, this, [this] { RunGuarded([this] { avbrytClick(); }); });
}

void TEntryDialog::FormCloseQuery(bool& CanClose) {
    if (TForm3* nameBase = Forms().Form3) {
        nameBase->DisableEntryButtons();
        nameBase->ComboBox1->setEnabled(true);
    }
    CanClose = true;
}

// Goes further than FormCloseQuery, which leaves the list's contents and the shown entry alone.
void TEntryDialog::ResetNameBaseWindow() {
    if (TForm3* nameBase = Forms().Form3) {
        nameBase->ComboBox1->setEnabled(true);
        nameBase->ComboBox1->clear();
        nameBase->ClearShownEntry();
        nameBase->DisableEntryButtons();
    }
}

std::optional<std::string> TEntryDialog::StoredNumber(const QString& typed) {
    return NationalNumber(ToCp1252(typed));
}

bool TEntryDialog::NameHasColon(const std::string& name) { return name.find(':') != std::string::npos; }

void TEntryDialog::done(int result) {
    // Starts as true, so that an exception in FormCloseQuery, which RunGuarded catches, does not
    // keep the dialog open.
    bool canClose = true;
    RunGuarded([this, &canClose] { FormCloseQuery(canClose); });
    if (canClose) QDialog::done(result);
}

void TEntryDialog::Complaint::Show() const {
    upper->show();
    lower->show();
}

void TEntryDialog::Complaint::Hide() const {
    upper->hide();
    lower->hide();
}

QLabel* TEntryDialog::PlaceComplaint(const QString& text, int left, int top) {
    QLabel* label = PlaceLabel(this, text, left, top, DesignFont("Courier New", 13, true));
    // Hidden explicitly, because Qt shows a child together with its parent unless the child itself
    // has been hidden.
    label->hide();
    return label;
}

void TEntryDialog::PutText(QLineEdit* field, const QString& text, int designLength) {
    // The limit must be set before the text, as QLineEdit cuts text to its current limit. With a
    // designLength of 20, a text of 26 characters raises the limit to 26, and a later text of 5
    // brings it back to 20.
    field->setMaxLength(std::max<int>(designLength, static_cast<int>(text.size())));
    field->setText(text);
}

}  // namespace ringlova
