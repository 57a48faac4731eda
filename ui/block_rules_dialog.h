#pragma once
// "Spärrar": edits ringlova-block.ini (settings/block_rules.h). The Swedish
// premium-rate ranges (0900, 0939, 0944) and abroad (00) are ticks; other
// prefixes go into a field, separated by commas; a tick lets only numbers in
// the name base ring through; quiet hours are a tick and two times. "&OK"
// rewrites the file whole (the next call uses it); prefixes that are not
// digits are shown in the dialog and nothing is written.
//
// Lifetime: created when first asked for, kept for the run. Thread: the
// user-interface thread only.

#include "settings/block_rules.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace ringlova {

class TBlockRulesDialog : public QDialog {
    Q_OBJECT
public:
    explicit TBlockRulesDialog(QWidget* parent = nullptr);

    // Fills the fields from the file (nothing on when there is none) and shows the dialog.
    void SparrarClick();

    // The rules as the fields give them; nothing (and the reason shown in
    // Problem) when the own prefixes field holds something that is no prefix.
    std::optional<BlockRules> FieldRules() const;

    void OkClick();

    QCheckBox *Premium0900, *Premium0939, *Premium0944, *Abroad;
    QLineEdit* OwnPrefixes;
    QCheckBox* OnlyKnown;
    QCheckBox* Quiet;
    QTimeEdit *QuietFrom, *QuietTo;
    QLabel* Problem;
    QPushButton *Ok, *Avbryt;

private:
    void ShowRules(const BlockRules& rules);
};

}  // namespace ringlova
