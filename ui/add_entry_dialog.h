#pragma once
// The add-entry dialog, "Lägg till i namnbasen". Checks what the user typed and
// shows its complaints inside the dialog, two labels each, every complaint
// that holds at once; writes the entry only when none holds. OK is enabled
// only while both fields hold text. The "Ignorera vid ringning" box keeps its
// state from one use to the next. Opened modally by the name base window's
// "&Ny" (TForm3::NyClick), which clears the fields and hides the complaints.
// Main thread only.

#include "ui/entry_dialog.h"

namespace ringlova {

class TForm13 : public TEntryDialog {
    Q_OBJECT
public:
    explicit TForm13(QWidget* parent = nullptr);

    // The complaints, top to bottom as they stand in the left panel; Label10
    // and Label11 (a ":" in the name) are the base's.
    QLabel* Label12;  // "Felaktigt tecken"     } a character other than a digit
    QLabel* Label13;  // "i numret"             } in the number
    QLabel* Label4;   // "Numret finns redan "  } the number is on some line
    QLabel* Label5;   // "inmatat i namnbasen"  } of the file
    QLabel* Label16;  // "Namnet finns redan "  } the name is on some line
    QLabel* Label15;  // "inmatat i namnbasen"  } of the file

    void Edit1Change();
    void Edit2Change();
    void okClick() override;
    void avbrytClick() override;

    void HideComplaints();  // all eight labels

    // Opened for a call's number (from the log viewer): the number as calls
    // look it up, with the blank an 8- or 11-digit number carries. Stored so
    // while the field still holds those digits, for the entry to match the
    // caller's next call. Empty: what is typed is stored as it stands.
    void OfferCallNumber(const std::string& callNumber) { callNumber_ = callNumber; }

private:
    void EnableOkWhenFilled();

    std::string callNumber_;

    Complaint BadNumber() const { return {Label12, Label13}; }    // "Felaktigt tecken i numret"
    Complaint NumberTaken() const { return {Label4, Label5}; }    // "Numret finns redan inmatat i namnbasen"
    Complaint NameTaken() const { return {Label16, Label15}; }    // "Namnet finns redan inmatat i namnbasen"
};

}  // namespace ringlova
