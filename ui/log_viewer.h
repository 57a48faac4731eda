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
// Below the designed window a strip of its own finds calls in the log: a
// number or a name or part of either, a period (today, this week, this month,
// between two days), withheld calls only, callers that were not in the name
// base, with the number of matches beside them. The search itself is core's
// (core/call_history.h) over the same index; the list only shows the rows it
// gives. "Senaste först" puts the newest call in row 1 (remembered in
// ringlova-viewer.ini), so that the first row a refresh returns to is the call
// that just came. "Exportera..." writes the rows shown as CSV, "Statistik"
// opens the statistics window, and a row's context menu adds its caller to
// the name base or blocks it. The caption always counts the whole log.
//
// Lifetime: created once by the program entry, hidden, kept for the whole run.
// Thread: the user-interface thread only.

#include "core/call_history.h"
#include "core/call_log_index.h"
#include "settings/viewer_settings.h"
#include "ui/parts/error_handler.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace ringlova {

class IClock;
class TLogListModel;
class TLogListView;
class TStatistics;

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
    ~TForm7() override;

    // Where "today" comes from for the periods and the statistics; the
    // system's clock unless the program entry (or a test) gives another.
    void SetClock(IClock& clock);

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

    // The strip's choices as a search, and the search done again with them.
    // Typing in the field searches a moment after the last key.
    LogFilter CurrentFilter() const;
    void ApplyFilter();
    // Rows the list shows (all of the log's when nothing is searched).
    int Shown() const;

    void NewestFirstClick();  // "Senaste först" changed: saved, and the list turned
    void ExporteraClick();    // asks for a file and writes the rows shown as CSV
    void StatistikClick();    // shows the statistics window, counted afresh
    // The row's caller (a row of the list): the add dialog with the number
    // filled in, or the reject flag in the name base. Neither for a withheld call.
    void AddToNameBaseClick(int row);
    void SparraClick(int row);
    // The actions on a row, as its context menu shows them.
    void AddRowActions(QMenu& menu, int row);

    TStatistics* Statistics() const { return statistics_.get(); }

    QWidget* StatusBar1 = nullptr;          // header strip over the fields of a log line
    std::array<QLabel*, 5> StatusPanels{};  // "Nummer", "Tid", "Datum", "Namn", "Ort"
    TLogListView* Memo2 = nullptr;  // the log's lines, one row each
    TLogListModel* Memo2Rows = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* tabort = nullptr;
    QPushButton* Button1 = nullptr;

    // The search strip.
    QLineEdit* Search = nullptr;
    QComboBox* Period = nullptr;  // "Alla dagar", "I dag", "Denna vecka", "Denna månad", "Mellan dagarna"
    QDateEdit* FromDate = nullptr;
    QDateEdit* ToDate = nullptr;
    QLabel* Matches = nullptr;    // "12 träffar" while something is searched
    QCheckBox* WithheldOnly = nullptr;
    QCheckBox* NotInNameBase = nullptr;
    QCheckBox* NewestFirst = nullptr;
    QPushButton* Exportera = nullptr;
    QPushButton* Statistik = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    void TakePreparedIndex();
    void LoadSettingsOnce();
    // The list brought to the index: rows from `from` on are new or changed.
    void ShowRows(std::size_t from);
    void ShowMatches();
    CallDate Today() const;
    std::string RowLine(int row) const;

    CallLogIndex index_;
    std::size_t known_ = 0;  // the index's lines that the list was last brought to
    LogFilter filter_;
    ViewerSettings settings_;
    bool settingsLoaded_ = false;
    IClock* clock_ = nullptr;
    QTimer* searchDelay_ = nullptr;
    std::unique_ptr<TStatistics> statistics_;
    std::future<CallLogIndex> prepared_;
    int count_ = 0;
    bool firstLineEmpty_ = true;
    int captionCount_ = -1;  // the count the caption shows; -1: the caption of creation
    TActivationRefresh activation_;
};

// The file "Exportera..." writes to, asked of the user; a test answers instead.
namespace LogViewerSeam {
using SaveFileChooser = std::function<QString(QWidget& parent)>;
// An empty chooser restores the file dialog.
void SetSaveFileChooser(SaveFileChooser chooser);
}  // namespace LogViewerSeam

}  // namespace ringlova
