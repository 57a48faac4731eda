#pragma once
// The lines the program takes calls from besides the modem, made from
// ringlova-lines.ini: a router's call monitor and a SIP extension, each when
// its section names a host. Without the file nothing changes. Each works
// whether or not the modem listens. Every call goes through the main window's
// pipeline as a modem call does from the name base on, rejected (where the
// line can) on its own line; the kind and label go on to the network.
//
// The lines' states show in the main window's status bar and the tray's
// tooltip; a line's problem goes to a notice that does not block (one for all
// lines) and to ringlova-lines.log. "Linjer..." in the Inställningar menu
// edits the file; saving it starts the lines anew.
//
// Lifetime: one for the run, made after the windows; it must not outlive the
// main window. Thread: the user-interface thread only.

#include "lines/line_source.h"

#include <memory>
#include <vector>

class QAction;

namespace ringlova {

class TForm2;
class TLinesDialog;
class TLinesStatus;
class TNoticeBox;

class ProgramLines {
public:
    // "Linjer..." goes into the Inställningar menu before `before` (the
    // network's item), or at its end.
    ProgramLines(TForm2& main, QAction* before);
    ~ProgramLines();
    ProgramLines(const ProgramLines&) = delete;
    ProgramLines& operator=(const ProgramLines&) = delete;

    // Stops what runs, reads the file and starts what it says. Raises (for the
    // caller's RunGuarded) when the file cannot be read or is refused.
    void Start();

    QAction* Linjer = nullptr;
    TLinesDialog* Dialog() { return dialog_.get(); }
    TLinesStatus* StatusView() { return status_; }
    TNoticeBox* Notice() { return notice_; }

private:
    void Stop();
    void Take(const LineCall& call);
    void StateChanged(std::size_t index, const LineStatus& status);

    TForm2& main_;
    std::unique_ptr<TLinesDialog> dialog_;
    TLinesStatus* status_;
    TNoticeBox* notice_;
    std::vector<std::unique_ptr<ILineSource>> sources_;
};

}  // namespace ringlova
