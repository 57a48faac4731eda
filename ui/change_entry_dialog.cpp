/*
 * Edits one entry of the name base. ShowEntry fills the fields, okClick refuses a name with a
 * colon and otherwise replaces the entries under OldNumber, and both ways out reset the name base
 * window before closing. OldNumber must be set before okClick runs, since it and not the edited
 * field says which entries go.
 */
#include "ui/change_entry_dialog.h"

#include "namebase/name_base_file.h"
#include "ui/parts/error_handler.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace ringlova {

TForm14::TForm14(QWidget* parent) : TEntryDialog(QStringLiteral("Ändra i namnbasen"), parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint | Qt::CustomizeWindowHint);
    setFixedSize(330, 283);
    move(453, 182);
    connect(Edit2, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { Edit2Change(); }); });
}

void TForm14::ShowEntry(const QString& number, const QString& name) {
    PutText(Edit1, number, kTypedNumberLength);
    PutText(Edit2, name, kNameLength);
    // Showing the same name again sends no textChanged, so an old complaint has to be hidden here
    // too.
    BadName().Hide();
}

void TForm14::Edit2Change() { BadName().Hide(); }

void TForm14::okClick() {
    const std::string name = ToCp1252(Edit2->text());
    // Checked before anything is written; the dialog stays open with the file unchanged.
    if (NameHasColon(name)) {
        BadName().Show();
        return;
    }
    // A number as people write it is stored as its national digits; anything
    // else is written as typed, at most the design's 12 characters.
    const std::string number =
        StoredNumber(Edit1->text()).value_or(ToCp1252(Edit1->text().left(kNumberLength)));
    ReplaceEntry(OldNumber, number, name, CheckBox2->isChecked());
    ResetNameBaseWindow();
    accept();
}

void TForm14::avbrytClick() {
    ResetNameBaseWindow();
    reject();
}

}  // namespace ringlova
