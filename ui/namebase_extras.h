#pragma once
// What the "&Namnbas" menu offers beyond the name base window: the blocking
// rules ("&Spärrar..."), contacts from a phone's or a spreadsheet's export
// ("&Importera kontakter...", with a summary to accept before anything is
// written) and the name base out to CSV ("&Exportera till CSV...").
//
// Thread: the user-interface thread only.

#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace ringlova {

class TBlockRulesDialog;

// Adds the three items to the menu; the dialogs are children of `owner`.
void AddNameBaseExtras(QMenu& menu, QWidget& owner);

// The blocking rules' dialog made for `owner` (made on first use).
TBlockRulesDialog& BlockRulesDialog(QWidget& owner);

// Reads the contacts, asks with the summary ("142 nya, 3 finns redan, 2 utan
// nummer"), and on Yes writes them; the name base window, when open, shows
// them at once. Raises ContactsError or IoError, with nothing written.
void ImportContactsFrom(const QString& path);

// Writes the name base to the path as CSV.
void ExportNameBaseTo(const QString& path);

namespace FileChoiceSeam {
// Chooses the file to read (save = false) or to write; an empty text cancels.
// Without a chooser, the desktop's file dialog asks.
using Chooser = std::function<QString(bool save)>;
void SetChooser(Chooser chooser);
}  // namespace FileChoiceSeam

}  // namespace ringlova
