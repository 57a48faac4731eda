#pragma once
// The log viewer "Ringlova Loggfil": the whole call log, one call per row, its
// count in the caption, and "&Ta bort" to empty the log after a confirmation.
//
// RefreshViewer runs on every activation of the window and after every byte the
// modem sends (through the call pipeline), visible or not, so an open viewer
// always shows the current file and received text brings the list back to its
// first line. The log can hold many thousands of lines, so the file is read
// again only when it may have changed: when its identity (device and inode),
// size, modification or change time differ from the last load, or the last load
// came too soon after a write for the time stamps to tell two writes apart.
// Everything else a refresh does (first line, caption, button) happens every time.
// When the file only grew, just the new lines are added to the list.
//
// Lifetime: created once by the program entry, hidden, kept for the whole run.
// Thread: the user-interface thread only.

#include "ui/error_handler.h"

#include <QWidget>

#include <array>
#include <ctime>
#include <string>
#include <vector>
#include <sys/types.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ringlova {

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    // Creates a missing log empty, shows the file's lines (reading it only when
    // it changed), scrolls to the first line, enables "&Ta bort" when the first
    // line is not empty (never disables it) and sets the caption with the count.
    // Raises IoError when the file cannot be read or created.
    void RefreshViewer();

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
    QPlainTextEdit* Memo2 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* tabort = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    // What a load saw of the file, to tell whether the next refresh must read it.
    struct FileStamp {
        bool valid = false;  // false: read at the next refresh
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
    };

    void Load();
    void Show(std::vector<std::string> lines);
    void ScrollToTop();

    FileStamp loaded_;
    std::vector<std::string> shown_;  // the lines in Memo2, as read
    int count_ = 0;
    bool firstLineEmpty_ = true;
    TActivationRefresh activation_;
};

}  // namespace ringlova
