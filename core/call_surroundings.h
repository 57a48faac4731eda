#pragma once
// What the call pipeline does to its surroundings. The main window implements
// these (passing on the pop-up's and the log viewer's), so the pipeline runs
// without any window in tests.

#include <string>

namespace ringlova {

class ICallSurroundings {
public:
    virtual ~ICallSurroundings() = default;

    // The command text, then one carriage return, as two writes to the modem.
    virtual void SendModemCommand(const std::string& command) = 0;

    // Enables the 2000 ms hang-up timer; enabling it while it runs does not restart it.
    virtual void EnableIgnoreTimer() = 0;

    // The incoming-call pop-up, with its countdown in milliseconds (0: until clicked).
    virtual void ShowForCall(const std::string& number, const std::string& name, int countdownMs) = 0;

    // The application title (the task-bar text).
    virtual void SetApplicationTitle(const std::string& title) = 0;

    // The call once its locality is known, just before its line is listed (CP1252
    // texts, the number as cleaned): for the desktop's own notices of a call.
    virtual void CallKnown(const std::string& number, const std::string& name, const std::string& locality) {
        (void)number, (void)name, (void)locality;
    }

    // Adds the line as the last line of the call list and repaints the list.
    virtual void AddCallLine(const std::string& line) = 0;

    // Refreshes the log viewer (after every received block).
    virtual void RefreshViewer() = 0;

    // The call about to be shown, once it is decided (before the pop-up).
    // Nothing by default.
    struct NotedCall {
        std::string number;
        std::string name;       // as the pop-up shows it
        bool rejected = false;  // answered and hung up
        bool blocked = false;   // its name-base entry has the reject flag
    };
    virtual void NoteCall(const NotedCall& call) { (void)call; }

    // Something the user should know that stops nothing (a name base that
    // cannot be read, lines of the blocking rules skipped): a notice that does
    // not wait. Nothing by default.
    virtual void ShowNotice(const std::string& text) { (void)text; }
};

}  // namespace ringlova
