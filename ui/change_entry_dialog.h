#pragma once
// The change-entry dialog, "Ändra i namnbasen". Writes what it is given through
// ReplaceEntry: every entry with the old number goes, and the changed entry is
// appended at the end of the file. Empty fields, other characters than digits
// in the number and duplicates are written as typed; only a ":" in the name is
// refused (Label10/Label11, where the add dialog shows the same complaint),
// because it would split the entry when the file is read back. OK is always
// enabled. Opened modally by the name base window's "&Ändra"
// (TForm3::andraClick), which fills the fields, the box and OldNumber.
// Main thread only.

#include "ui/entry_dialog.h"

#include <string>

namespace ringlova {

class TForm14 : public TEntryDialog {
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr);

    // The number of the entry being changed, as shown in the name base window
    // when "&Ändra" was pressed (CP1252).
    std::string OldNumber;

    // Fills the fields with the entry to change and hides the ":" complaint.
    void ShowEntry(const QString& number, const QString& name);

    void Edit2Change();  // editing the name hides the ":" complaint
    void okClick() override;
    void avbrytClick() override;
};

}  // namespace ringlova
