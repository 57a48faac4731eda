#pragma once
// TForm2, the main window "Ringlova": the call list, the menus, the start/stop
// lamps, the serial component Modem and the timers. It decides when the program
// listens: the port is open and the modem has been sent the initialisation
// command. Listening has no variable of its own: it is read from the Stop menu
// item, which is enabled exactly while the program listens.
//
// It is also the call pipeline's surroundings: the pipeline sends modem commands,
// starts the hang-up timer, sets the title and adds call lines through it, and
// reaches the pop-up and the log viewer through it (looked up in Forms() when a
// call comes, so the window does not depend on their existence).
//
// When the modem goes away while listening (unplugged, switched off), the
// window stops listening as a failed start leaves it, says so once in a notice
// that does not block, and tries to open the same port again every few seconds;
// when it opens, the initialisation string is sent and listening goes on. The
// modem's reply to the initialisation string is watched for a short while, and
// an ERROR is shown in the same notice.
//
// Start-up, the position file and the exits belong to the program entry, which
// plugs them in through Hooks; without hooks, closing ends the program at once.
//
// The clock that stamps calls and the player of the digit sounds come from the
// program entry (the system's clock and the sound server; a test's fixed clock
// and recording player); both must outlive the window.
//
// Lifetime: created first and kept for the whole run. Thread: the user-interface
// thread only; every handler connected to a control runs inside RunGuarded.

#include "core/call_origin.h"
#include "core/call_surroundings.h"
#include "core/clock.h"
#include "core/init_reply_watch.h"
#include "core/media_player.h"
#include "core/network_call.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;

namespace ringlova {

class CallDecider;
class CallPipeline;
class NumberAnnouncer;
class TComm32;
class TLamp;
class TModemAdvice;
class TNoticeBox;
class TPanelBar;
class TTimer;
class TTrayIcon;

class TForm2 : public QMainWindow, public ICallSurroundings {
    Q_OBJECT
public:
    TForm2(IClock& clock, IMediaPlayer& player);
    ~TForm2() override;

    // The program entry's part of the window's events.
    struct ShellHooks {
        std::function<void()> Timer1Timer;     // the one-shot start-up
        std::function<void()> AvslutaClick;    // "&Arkiv" > "&Avsluta"
        std::function<void()> Avsluta2Click;   // tray "&Avsluta"
        std::function<void()> FormCloseQuery;  // the window asked to close
        // Every call once its locality is known (the desktop notification).
        std::function<void(const std::string& number, const std::string& name, const std::string& locality)>
            CallKnown;
    };
    ShellHooks Hooks;

    // Menu bar.
    QMenu *Arkiv, *StartStopp, *Installningar, *Namnbas, *Frger1, *Bakgrund, *Textrutor, *Loggfil, *Hjlp1;
    QAction *Avsluta1, *Minimera1, *Start, *Stop, *Initialisera, *Installningar2, *Vidringning1, *Namnbas2,
        *Visaloggfilen1, *OmRinglova1;
    QAction *b1, *b2, *b3, *b4, *b5, *b6, *t1, *t2, *t3, *t4, *t5, *t6;
    // Tray menu.
    QMenu* PopupMenu1;
    QAction *Avsluta2, *Namnbas1, *Loggfil1, *Start1, *Stop1, *Maximera;
    // Controls.
    QLabel *Label3, *Label4;
    TLamp *Lighton, *Lightoff;
    TPanelBar *StatusBar1, *StatusBar2;
    QPlainTextEdit* Memo1;
    // Components.
    TComm32* Modem;
    TTimer *Timer1, *ignoretimer;
    TTrayIcon* TrayIcon1;
    // Tries to open the port again after the modem went away (interval
    // kReconnectIntervalMs); enabled only while it is away.
    TTimer* ReconnectTimer;
    TNoticeBox* ModemNotice;
    // "Spärra senaste samtal" in the tray menu, and the notice for what the
    // call handling tells without stopping (a name base that cannot be read,
    // lines of the blocking rules skipped).
    QAction* BlockLast = nullptr;
    TNoticeBox* CallNotice = nullptr;
    static constexpr int kReconnectIntervalMs = 3000;
    // A modem that never answers, one that rings without a number (ui/modem_advice.h).
    TModemAdvice* Advice;

    NumberAnnouncer& Announcer();

    bool Listening() const;

    // The network (made by the program entry from its settings file): every
    // call goes to the publisher once it is logged (nullptr: none). A window
    // that only shows calls from the network never opens the port: its start
    // controls are off and StartClick does nothing.
    void SetCallPublisher(ICallPublisher* publisher);
    void SetDisplayOnly(bool displayOnly);
    bool DisplayOnly() const { return displayOnly_; }
    // A call from another computer: its window-side steps, in turn with the
    // received blocks; a failure is reported as a block's is.
    void ShowReceivedCall(const NetworkCall& call);
    // A call from another line than the modem (lines/), with its cleaned
    // number: the steps of a modem call from the name base on, in turn with
    // the received blocks, rejected through its origin; then one refresh of
    // the log viewer. A failure is reported as a block's is.
    void TakeLineCall(const std::string& number, const std::string& rawNumber, const CallOrigin& origin);
    // Lines of the tray's tooltip that another part of the program keeps (the
    // lines' states, the network's), under its key, after the window's own; empty
    // removes them.
    void SetTrayTipPart(const std::string& key, const QString& text);

    // Handlers.
    void StartClick();
    void StopClick();
    void InitialiseraClick();
    void Minimera1Click();
    void MaximeraClick();
    void TrayIcon1Click();
    void ignoretimerTimer();
    void Timer1Timer();
    void ModemReceiveData(const char* Buffer, std::uint16_t BufferLength);
    void ModemRequestHangup();
    void ReconnectTimerTimer();
    void AvslutaClick();
    void Avsluta2Click();
    void FormCloseQuery();
    void Visaloggfilen1Click();
    void Namnbas2Click();
    void Installningar2Click();
    void Vidringning1Click();
    void OmRinglova1Click();
    void b1Click();
    void b2Click();
    void b3Click();
    void b4Click();
    void b5Click();
    void b6Click();
    void t1Click();
    void t2Click();
    void t3Click();
    void t4Click();
    void t5Click();
    void t6Click();

    // ICallSurroundings.
    void SendModemCommand(const std::string& command) override;
    void EnableIgnoreTimer() override;
    void ShowForCall(const std::string& number, const std::string& name, int countdownMs) override;
    void SetApplicationTitle(const std::string& title) override;
    void CallKnown(const std::string& number, const std::string& name, const std::string& locality) override;
    void AddCallLine(const std::string& line) override;
    void RefreshViewer() override;
    void NoteCall(const NotedCall& call) override;
    void ShowNotice(const std::string& text) override;

    // The reject decision of the calls (its rules, read again when they change).
    CallDecider& Decider();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void BuildTrayMenu();
    void SetListeningControls(bool listening);
    // The port is open, by hand or by the reconnect timer: listening begins.
    void PortOpened();
    void SendInitString();
    void HandleInTurn(std::function<void()> work);
    // The tray icon's badge and tip: listening or not, and the last caller.
    void ShowTrayState();

    std::unique_ptr<NumberAnnouncer> announcer_;
    std::unique_ptr<CallPipeline> pipeline_;
    InitReplyWatch initReply_;
    // Received blocks and calls from the network not yet handled. Showing the
    // pop-up for a call may run events while a block or call is in hand
    // (ui/popup.h); what is received then waits here, so each is still handled
    // whole, in the order it came.
    std::deque<std::function<void()>> waiting_;
    bool handling_ = false;
    bool listPainted_ = false;  // the call list was painted in this turn of the event loop
    bool displayOnly_ = false;
    QString lastCaller_;  // "number name" of the last call, for the tray tip
    std::map<std::string, QString> trayTipParts_;
};

}  // namespace ringlova
