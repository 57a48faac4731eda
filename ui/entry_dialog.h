#pragma once
// What the add dialog (TForm13) and the change dialog (TForm14) share: the same
// fields, captions and layout, the complaint that a name holds ":", and the
// step every closing takes on the name base window. Both dialogs are created
// once, without an owner, and reused: fields, check box and complaints keep
// their state between uses except what the name base window resets when it
// opens them. Main thread only.

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ringlova {

class TEntryDialog : public QDialog {
    Q_OBJECT
public:
    // The fields take at most this many characters as the user types, and only
    // characters that CP1252 can hold and no line end or 0x1A, so nothing is
    // lost when it is written and the entry's lines stay apart.
    static constexpr int kNumberLength = 12;
    static constexpr int kNameLength = 20;
    // A number may be typed as people write it ("+46 70-111 22 33"); what is
    // stored is its national digits, at most kNumberLength of them.
    static constexpr int kTypedNumberLength = 24;

    // The number to store for what was typed: its national digits, or nothing
    // when it is not a number of at most kNumberLength digits.
    static std::optional<std::string> StoredNumber(const QString& typed);

    QFrame* Bevel2;   // left panel
    QLabel* Label1;   // "Telefonnummer: (inkl riktnr)"
    QLineEdit* Edit1; // number
    QLabel* Label2;   // "Namn:"
    QLineEdit* Edit2; // name
    QPushButton* avbryt;
    QPushButton* ok;
    QFrame* Bevel1;   // right panel
    QLabel* Label3;   // "Enskillda inställningar:"
    QCheckBox* CheckBox2;  // the entry's ignore flag, "Ignorera vid ringning"
    QLabel* Label10;  // "Felaktigt tecken"  } a ":" in the name
    QLabel* Label11;  // "i namnet (:)"      }

    virtual void okClick() = 0;
    virtual void avbrytClick() = 0;
    // Every closing, by any button, Escape or the close box: restores the
    // name base window's list and buttons. Closing is always allowed.
    void FormCloseQuery(bool& CanClose);

    // A ":" in a name line would be read back as a number line and split the
    // entry, so neither dialog writes one.
    static bool NameHasColon(const std::string& name);

    // Every way of closing a QDialog (accept, reject, the close box, Escape)
    // ends here, so FormCloseQuery runs exactly once for each closing.
    void done(int result) override;

protected:
    TEntryDialog(const QString& caption, QWidget* parent);

    // A complaint: the two labels, one above the other, that say it together.
    struct Complaint {
        QLabel* upper;
        QLabel* lower;
        void Show() const;
        void Hide() const;
    };
    Complaint BadName() const { return {Label10, Label11}; }  // "Felaktigt tecken i namnet (:)"

    // A complaint label of the left panel, hidden until a complaint shows it.
    QLabel* PlaceComplaint(const QString& text, int left, int top);
    // Puts a text into a field whole, even one longer than the user may type
    // (a hand-edited file), so that a change does not cut it short.
    static void PutText(QLineEdit* field, const QString& text, int designLength);
    // The name base window as cancel (and the change dialog's OK) leave it: the
    // list enabled and empty, no entry shown, "&Ta bort" and "&Ändra" disabled.
    static void ResetNameBaseWindow();
};

}  // namespace ringlova
