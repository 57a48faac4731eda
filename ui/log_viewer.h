#pragma once
// The log viewer "Ringlova Loggfil": the whole call log, one call per row, its
// count in the caption, and "&Ta bort" to empty the log after a confirmation.
//
// RefreshViewer runs on every activation of the window and after every block the
// modem sends (through the call pipeline), visible or not, so an open viewer
// always shows the current file and received text brings the list back to its
// first line. The log can hold a million lines, so the list is a view over the
// file's own bytes (ui/parts/log_list.h) and a refresh costs what changed: a look at
// the file when nothing did, the new bytes when a call was appended, a fresh
// index only when the file was emptied, replaced or edited. The first index of
// a large log can be built on a worker thread while the program starts
// (PrepareInBackground), so that the first received byte does not wait for it.
// Everything else a refresh does (first row, caption, button) happens every time.
//
// Lifetime: created once by the program entry, hidden, kept for the whole run.
// Thread: the user-interface thread only.

#include "core/call_log_index.h"
#include "ui/parts/error_handler.h"

#include <QWidget>

#include <array>
#include <future>

class QLabel;
class QPushButton;

namespace ringlova {

class TLogListModel;
class TLogListView;

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    // Creates a missing log empty, shows the file's lines (reading only what
    // changed), scrolls to the first line, enables "&Ta bort" when the first
    // line is not empty (never disables it) and sets the caption with the count.
    // Raises IoError when the file cannot be read or created.
    void RefreshViewer();

    // Starts indexing the log on a worker thread; the next refresh takes the
    // result (waiting for it if need be) and goes on from there. Called once
    // at start-up, after the log was made sure to exist.
    void PrepareInBackground();

    // The window became active: refresh.
    void FormActivate();

    // Asks "Är du säker på att du vill rensa loggfilen?"; on Yes empties the log,
    // disables "&Ta bort" and empties the list. The caption keeps the old count
    // until the next refresh.
    void tabortClick();

    // "&OK": closes (hides) the window, as the close box does.
    void Button1Click();

    // The number of logged calls at the last refresh.
    int Count() const { return count_; }

    QWidget* StatusBar1 = nullptr;          // header strip over the fields of a log line
    std::array<QLabel*, 5> StatusPanels{};  // "Nummer", "Tid", "Datum", "Namn", "Ort"
    TLogListView* Memo2 = nullptr;  // the log's lines, one row each
    TLogListModel* Memo2Rows = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* tabort = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    void TakePreparedIndex();

    CallLogIndex index_;
    std::future<CallLogIndex> prepared_;
    int count_ = 0;
    bool firstLineEmpty_ = true;
    int captionCount_ = -1;  // the count the caption shows; -1: the caption of creation
    TActivationRefresh activation_;
};

}  // namespace ringlova
