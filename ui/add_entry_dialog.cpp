/*
 * Takes a number and a name, checks both, and appends them to the name base only when no complaint
 * holds. Editing a field withdraws the complaints about that field and decides again whether OK is
 * enabled. okClick brings the number to its stored form, gathers the complaints in one pass, then
 * either leaves the dialog open or writes the entry and refreshes the name base window.
 */
#include "ui/add_entry_dialog.h"

#include "namebase/name_base_file.h"
#include "ui/forms.h"
#include "ui/namebase_controls.h"
#include "ui/namebase_window.h"
#include "ui/parts/error_handler.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace ringlova {

TForm13::TForm13(QWidget* parent) : TEntryDialog(QStringLiteral("Lägg till i namnbasen"), parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(331, 283);

    Label12 = PlaceComplaint(QStringLiteral("Felaktigt tecken"), 17, 115);
    Label13 = PlaceComplaint(QStringLiteral("i numret"), 16, 130);
    Label4 = PlaceComplaint(QStringLiteral("Numret finns redan "), 18, 175);
    Label5 = PlaceComplaint(QStringLiteral("inmatat i namnbasen"), 18, 191);
    Label16 = PlaceComplaint(QStringLiteral("Namnet finns redan "), 18, 207);
    Label15 = PlaceComplaint(QStringLiteral("inmatat i namnbasen"), 18, 223);

    // textChanged comes only when a text changes, so the starting state has to be set by hand.
    ok->setEnabled(false);  // both fields start empty
    connect(Edit1, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { Edit1Change(); }); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { Edit2Change(); }); });

    CentreOnScreen(*this);
}

void TForm13::Edit1Change() {
    EnableOkWhenFilled();
    NumberTaken().Hide();
    BadNumber().Hide();
}

void TForm13::Edit2Change() {
    EnableOkWhenFilled();
    BadName().Hide();
    NameTaken().Hide();
}

void TForm13::okClick() {
    // "+46 70-111 22 33", "0046 70 111 22 33" and "070-111 22 33" are all
    // 0701112233: the national digits are what is compared and stored.
    const std::optional<std::string> national = StoredNumber(Edit1->text());
    // A number that gives no national digits keeps its typed text, so the duplicate scan still
    // runs and its complaints can show together with the one about the number.
    std::string number = national.value_or(ToCp1252(Edit1->text()));
    // Trailing blanks are cut before comparing. With callNumber_ "08123456 " and a field that
    // gives 08123456 the two match, and the form with the blank is stored; once the digits are
    // edited they differ, and the national digits are stored instead.
    if (national && !callNumber_.empty() && number == callNumber_.substr(0, callNumber_.find_last_not_of(' ') + 1))
        number = callNumber_;
    const std::string name = ToCp1252(Edit2->text());
    const DuplicateScan taken = ScanForDuplicates(number, name);
    const bool badName = NameHasColon(name);
    const bool badNumber = !national;

    // Every complaint that holds is shown; one shown earlier stays until its
    // field is edited.
    if (badNumber) BadNumber().Show();
    if (badName) BadName().Show();
    if (taken.numberTaken) NumberTaken().Show();
    if (taken.nameTaken) NameTaken().Show();
    if (badNumber || badName || taken.numberTaken || taken.nameTaken) return;

    AppendEntry(number, name, CheckBox2->isChecked());
    // Refreshed after the append, so that the new entry is in the file by then. Form3 can be null,
    // and the entry is written all the same.
    if (TForm3* nameBase = Forms().Form3) {
        nameBase->FillList();
        nameBase->ShowCount();
        nameBase->ClearShownEntry();
        nameBase->ComboBox1->setEnabled(true);
        nameBase->DisableEntryButtons();
    }
    accept();
}

void TForm13::avbrytClick() {
    HideComplaints();
    ResetNameBaseWindow();
    reject();
}

void TForm13::HideComplaints() {
    BadNumber().Hide();
    BadName().Hide();
    NumberTaken().Hide();
    NameTaken().Hide();
}

// Only an empty field turns OK off; a blank counts as text.
void TForm13::EnableOkWhenFilled() { ok->setEnabled(!Edit1->text().isEmpty() && !Edit2->text().isEmpty()); }

}  // namespace ringlova
