#pragma once
// The name base window, "Namnbas": browse the name base, see the number behind
// a name, delete an entry, and open the dialogs that add (TForm13) and change
// (TForm14) entries. It holds no data of its own: every action reads the file
// afresh, so a call arriving while it is open sees the file as it is.
//
// States: Browsing (list filled, Ny enabled, tabort and andra disabled, no
// entry shown), Entry shown (a row picked: Label8/Label9 filled, tabort and
// andra enabled), Dialog open (list disabled and empty, window blocked by the
// modal dialog). Delete and change act on the number shown in Label9, never on
// the row selected in the list.
//
// Created once by the program entry, without an owner, and only shown and
// hidden afterwards. The dialogs are found through Forms() when a handler runs.
// Main thread only.

#include "common/file_watch.h"
#include "ui/namebase_marks.h"
#include "ui/parts/error_handler.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QStringListModel;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;

namespace ringlova {

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QFrame* Bevel1;
    QLabel* Label6;   // "Namn ... :"
    QLabel* Label7;   // "Telefonnummer ... :"
    QLabel* Label14;  // "Antal namn i basen  :"
    QLabel* Label8;   // name of the shown entry
    QLabel* Label9;   // number of the shown entry
    QLabel* Label3;   // number of rows in the list
    QComboBox* ComboBox1;
    QPushButton* tabort;
    QPushButton* Ny;
    QPushButton* andra;
    QPushButton* Stang;

    // The main window's "&Namnbas..." and the tray's "&Namnbas": reset to
    // Browsing and show the window, in front when it is already shown.
    void Namnbas2Click();
    // The window became active: the list and count from the file.
    void FormActivate();
    // The list received the focus: the list from the file, count unchanged.
    void ComboBox1Click();
    // A row was picked: show its entry (the last of that name in the file).
    void ComboBox1Change();
    void NyClick();
    void tabortClick();
    void andraClick();
    void StangClick();

    // Steps the entry dialogs take on this window as they close.
    // Empty the list, then every name of the file, sorted; no row selected.
    // The file is read and sorted again only when it changed since the last
    // fill; otherwise the names of that fill are put back as they were.
    void FillList();
    void ShowCount();            // Label3 = the number of rows
    void ClearShownEntry();      // Label8 and Label9 emptied
    void DisableEntryButtons();  // tabort and andra

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TActivationRefresh activation_;
    TNameListModel* names_;    // ComboBox1's rows, those of rejected entries marked
    QStringList sortedNames_;  // the names of the last fill, in their order
    std::vector<bool> sortedBlocked_;  // which of them have the reject flag
    FileWatch nameBaseWatch_;  // tells whether namnbas.dat changed since that fill
};

// How NyClick and andraClick show their dialog modally. The program runs the
// dialog's own event loop (exec); a test installs a runner that drives the
// dialog's handlers instead, while the window is in its Dialog open state.
// Shows an entry dialog modally for another window (the log viewer's row
// actions) as the name base window shows it: through the seam's runner when
// a test set one, and the opener active again afterwards.
void ShowEntryDialog(QDialog& dialog, QWidget& opener);

namespace NameBaseDialogSeam {

using Runner = std::function<void(QDialog& dialog)>;

// An empty runner restores exec.
void SetModalRunner(Runner runner);

class ScopedRunner {
public:
    explicit ScopedRunner(Runner runner) { SetModalRunner(std::move(runner)); }
    ~ScopedRunner() { SetModalRunner({}); }
    ScopedRunner(const ScopedRunner&) = delete;
    ScopedRunner& operator=(const ScopedRunner&) = delete;
};

}  // namespace NameBaseDialogSeam

}  // namespace ringlova
