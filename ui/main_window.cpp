#include "ui/main_window.h"

#include "common/cp1252.h"
#include "common/error_report.h"
#include "core/call_pipeline.h"
#include "core/number_announcer.h"
#include "serial/comm32.h"
#include "ui/about_window.h"
#include "ui/call_list_block.h"
#include "ui/colour_schemes.h"
#include "ui/forms.h"
#include "ui/log_viewer.h"
#include "ui/modem_advice.h"
#include "ui/namebase_extras.h"
#include "ui/namebase_window.h"
#include "ui/on_ring_dialog.h"
#include "ui/parts/application.h"
#include "ui/parts/design.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/lamp.h"
#include "ui/parts/notice_box.h"
#include "ui/parts/program_icon.h"
#include "ui/parts/tray_icon.h"
#include "ui/parts/tray_state.h"
#include "ui/parts/ttimer.h"
#include "ui/popup.h"
#include "ui/program_end.h"
#include "ui/settings_dialog.h"
#include "ui/text.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>

namespace ringlova {

TForm2::TForm2(IClock& clock, IMediaPlayer& player)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Ringlova"));
    setWindowIcon(ProgramIcon());
    setFont(DesignFont("Liberation Sans", 11));  // stands in for MS Sans Serif
    setAutoFillBackground(true);

    BuildControls();
    BuildMenus();
    BuildTrayMenu();
    setFixedSize(680, 279 + menuBar()->sizeHint().height());
    move(104, 220);

    Modem = new TComm32(this);
    Modem->SetCommPort("COM2");
    Modem->OnReceiveData = [this](const char* buffer, std::uint16_t length) { ModemReceiveData(buffer, length); };
    Modem->OnRequestHangup = [this](TComm32*) { ModemRequestHangup(); };

    Timer1 = new TTimer(this);
    Timer1->SetInterval(1);
    Timer1->OnTimer = [this] { Timer1Timer(); };
    Timer1->SetEnabled(true);

    ignoretimer = new TTimer(this);
    ignoretimer->SetInterval(2000);
    ignoretimer->OnTimer = [this] { ignoretimerTimer(); };

    ReconnectTimer = new TTimer(this);
    ReconnectTimer->SetInterval(kReconnectIntervalMs);
    ReconnectTimer->OnTimer = [this] { ReconnectTimerTimer(); };
    ModemNotice = new TNoticeBox(this);
    Advice = new TModemAdvice(*this, initReply_);

    // Active is stored before SeparateIcon: the icon is first removed (nothing
    // is there yet), then added, and stays for the whole run.
    TrayIcon1 = new TTrayIcon(this);
    TrayIcon1->SetActive(true);
    TrayIcon1->SetHint(QStringLiteral("Ringlova"));
    TrayIcon1->SetIcon(ProgramIcon());
    TrayIcon1->PopupMenu = PopupMenu1;
    TrayIcon1->SetSeparateIcon(true);
    TrayIcon1->OnClick = [this] { TrayIcon1Click(); };

    // Blocking a caller: from a row of the call list and for the last call.
    CallNotice = new TNoticeBox(this);
    OfferBlockOnCallList(*Memo1);
    PopupMenu1->addSeparator();
    BlockLast = AddBlockLastAction(*PopupMenu1);
    AddNameBaseExtras(*Namnbas, *this);  // the blocking rules, contacts in and out

    announcer_ = std::make_unique<NumberAnnouncer>(player);
    pipeline_ = std::make_unique<CallPipeline>(Held().Main, Held().Ring, *this, *announcer_, clock);
}

TForm2::~TForm2() = default;

NumberAnnouncer& TForm2::Announcer() { return *announcer_; }

bool TForm2::Listening() const { return Stop->isEnabled(); }

void TForm2::StartClick() {
    if (displayOnly_) return;
    Modem->SetCommPort("COM" + Held().Main.PortDigit);
    // A start that did not open the port must not look like listening.
    if (!Modem->StartComm()) return;
    PortOpened();
}

void TForm2::StopClick() {
    Modem->StopComm();
    ReconnectTimer->SetEnabled(false);
    initReply_.Cancel();
    Advice->Stopped();
    SetListeningControls(false);
}

void TForm2::ModemRequestHangup() {
    // A late request of an open that has already been stopped changes nothing.
    if (!Modem->IsOpen()) return;
    // The port is closed at once, so that a replugged USB modem comes back
    // under the same device name.
    Modem->StopComm();
    initReply_.Cancel();
    Advice->Stopped();
    SetListeningControls(false);
    const std::string port = Modem->CommPort();
    ModemNotice->Show(FromCp1252("Modemet p\xE5 " + port + " svarar inte l\xE4ngre: det kan vara urkopplat eller "
                                 "avst\xE4ngt. Ringlova lyssnar inte nu och f\xF6rs\xF6ker \xF6ppna " + port +
                                 " igen med n\xE5gra sekunders mellanrum."));
    ReconnectTimer->SetEnabled(true);
}

void TForm2::ReconnectTimerTimer() {
    if (Listening()) {  // started by hand meanwhile
        ReconnectTimer->SetEnabled(false);
        return;
    }
    // While a dialog that holds the start controls is open, the user decides.
    if (Held().SettingsDialogOpen || Held().OnRingDialogOpen) return;
    // No second attempt while this one waits for the threads.
    ReconnectTimer->SetEnabled(false);
    try {
        if (!Modem->StartComm()) {
            ReconnectTimer->SetEnabled(true);
            return;
        }
    } catch (const ECommsError&) {
        ReconnectTimer->SetEnabled(true);  // still away: the next tick tries again
        return;
    }
    PortOpened();
}

void TForm2::PortOpened() {
    ReconnectTimer->SetEnabled(false);
    ModemNotice->Close();
    SendInitString();
    SetListeningControls(true);
}

void TForm2::SendInitString() {
    SendModemCommand(Held().Main.InitString);
    initReply_.Begin(Held().Main.InitString, InitReplyWatch::Clock::now());
    Advice->InitSent();
}

void TForm2::SetListeningControls(bool listening) {
    Start->setEnabled(!listening);
    Start1->setEnabled(!listening);
    Stop->setEnabled(listening);
    Stop1->setEnabled(listening);
    Initialisera->setEnabled(listening);
    Installningar->menuAction()->setEnabled(!listening);
    Installningar2->setEnabled(!listening);
    Lighton->setVisible(listening);
    Lightoff->setVisible(!listening);
    ShowTrayState();
}

void TForm2::ShowTrayState() {
    const bool listening = Stop->isEnabled();
    TrayIcon1->SetIcon(listening ? WithListeningBadge(ProgramIcon()) : ProgramIcon());
    QStringList lines = TrayStateLines(listening, FromCp1252(Modem->CommPort()), lastCaller_);
    for (const auto& [key, part] : trayTipParts_) lines << part;
    TrayIcon1->SetStateLines(lines.join(QLatin1Char('\n')));
}

void TForm2::SetTrayTipPart(const std::string& key, const QString& text) {
    if (text.isEmpty()) {
        trayTipParts_.erase(key);
    } else {
        trayTipParts_[key] = text;
    }
    ShowTrayState();
}

void TForm2::SetCallPublisher(ICallPublisher* publisher) { pipeline_->SetPublisher(publisher); }

void TForm2::SetDisplayOnly(bool displayOnly) {
    displayOnly_ = displayOnly;
    Start->setEnabled(!displayOnly && !Listening());
    Start1->setEnabled(!displayOnly && !Listening());
    Lightoff->setEnabled(!displayOnly);
}

void TForm2::InitialiseraClick() { SendInitString(); }

void TForm2::Minimera1Click() {
    if (TrayIcon1->HidesOnMinimize())
        TrayIcon1->HideApplication();  // the windows leave the task bar for the notification area
    else
        MinimizeApplication(this);
}

void TForm2::MaximeraClick() {
    // Whether the tray icon hid the windows is the program's own record; the
    // minimised flag of a hidden window belongs to the window manager.
    if (TrayIcon1->HidesWindows() || ApplicationMinimized(this)) RestoreApplication(this);
}

void TForm2::TrayIcon1Click() { MaximeraClick(); }

void TForm2::ignoretimerTimer() {
    SendModemCommand("ATH");
    ignoretimer->SetEnabled(false);
}

void TForm2::Timer1Timer() {
    if (Hooks.Timer1Timer)
        Hooks.Timer1Timer();
    else
        Timer1->SetEnabled(false);
}

void TForm2::ModemReceiveData(const char* Buffer, std::uint16_t BufferLength) {
    if (auto refused = initReply_.Feed(Buffer, BufferLength, InitReplyWatch::Clock::now())) {
        ModemNotice->Show(FromCp1252("Modemet svarade ERROR p\xE5 initieringsstr\xE4ngen \"" + *refused +
                                     "\". Ringlova lyssnar \xE4nd\xE5, men modemet visar kanske inte vem som ringer: "
                                     "r\xE4tta str\xE4ngen under Inst\xE4llningar."));
    }
    Advice->Received(Buffer, BufferLength);
    HandleInTurn([this, block = std::string(Buffer, BufferLength)] {
        pipeline_->HandleBlock(block.data(), static_cast<std::uint16_t>(block.size()));
    });
}

void TForm2::ShowReceivedCall(const NetworkCall& call) {
    HandleInTurn([this, call] {
        if (call.LastKept) ShowLastNetworkCall(Held().Ring, *this, call);
        else pipeline_->HandleNetworkCall(call);
    });
}

void TForm2::TakeLineCall(const std::string& number, const std::string& rawNumber, const CallOrigin& origin) {
    HandleInTurn([this, number, rawNumber, origin] {
        std::exception_ptr error;
        try {
            pipeline_->HandleCall(number, rawNumber, origin);
        } catch (...) {
            error = std::current_exception();
        }
        RefreshViewer();
        if (error) std::rethrow_exception(error);
    });
}

void TForm2::HandleInTurn(std::function<void()> work) {
    waiting_.push_back(std::move(work));
    if (handling_) return;  // done after the one in hand
    handling_ = true;
    while (!waiting_.empty()) {
        const std::function<void()> next = std::move(waiting_.front());
        waiting_.pop_front();
        // Reported without waiting: a box with an event loop of its own would
        // deliver the next block or call inside this one.
        try {
            next();
        } catch (const BlockErrors& errors) {
            for (const std::string& text : errors.Texts()) ReportError(text);  // the error box counts them
        } catch (...) {
            ReportError(CurrentErrorText());
        }
    }
    handling_ = false;
}

void TForm2::AvslutaClick() {
    if (Hooks.AvslutaClick) Hooks.AvslutaClick();
}

void TForm2::Avsluta2Click() {
    if (Hooks.Avsluta2Click) Hooks.Avsluta2Click();
}

void TForm2::FormCloseQuery() {
    if (Hooks.FormCloseQuery)
        Hooks.FormCloseQuery();
    else
        EndProgramAtOnce();
}

void TForm2::closeEvent(QCloseEvent* event) {
    // The window itself never closes: either the program ends, or (when the
    // position cannot be saved) it goes on as it was.
    event->ignore();
    RunGuarded([this] { FormCloseQuery(); });
}

void TForm2::Visaloggfilen1Click() {
    if (TForm7* viewer = Forms().Form7) {
        ShowAsked(*viewer);
    }
}

void TForm2::Namnbas2Click() {
    if (Forms().Form3) Forms().Form3->Namnbas2Click();
}

void TForm2::Installningar2Click() {
    if (Forms().Form10) Forms().Form10->Installningar2Click();
}

void TForm2::Vidringning1Click() {
    if (Forms().Form9) Forms().Form9->Vidringning1Click();
}

void TForm2::OmRinglova1Click() {
    if (Forms().Form4) Forms().Form4->ShowModal();
}

void TForm2::b1Click() { BackgroundChosen(1); }
void TForm2::b2Click() { BackgroundChosen(2); }
void TForm2::b3Click() { BackgroundChosen(3); }
void TForm2::b4Click() { BackgroundChosen(4); }
void TForm2::b5Click() { BackgroundChosen(5); }
void TForm2::b6Click() { BackgroundChosen(6); }
void TForm2::t1Click() { TextBoxChosen(1); }
void TForm2::t2Click() { TextBoxChosen(2); }
void TForm2::t3Click() { TextBoxChosen(3); }
void TForm2::t4Click() { TextBoxChosen(4); }
void TForm2::t5Click() { TextBoxChosen(5); }
void TForm2::t6Click() { TextBoxChosen(6); }

void TForm2::SendModemCommand(const std::string& command) {
    // Two blocks: the text as it stands, then one carriage return; never a line feed.
    Modem->WriteCommData(command.data(), static_cast<std::uint16_t>(command.size()));
    Modem->WriteCommData("\r", 1);
}

void TForm2::EnableIgnoreTimer() { ignoretimer->SetEnabled(true); }

void TForm2::ShowForCall(const std::string& number, const std::string& name, int countdownMs) {
    if (Forms().Form8) Forms().Form8->ShowForCall(number, name, countdownMs);
}

void TForm2::CallKnown(const std::string& number, const std::string& name, const std::string& locality) {
    if (Forms().Form8) Forms().Form8->ShowLocality(locality);
    lastCaller_ = FromCp1252(number).trimmed() + QLatin1Char(' ') + FromCp1252(name).trimmed();
    ShowTrayState();
    if (Hooks.CallKnown) Hooks.CallKnown(number, name, locality);
}

void TForm2::SetApplicationTitle(const std::string& title) { setWindowTitle(FromCp1252(title)); }

void TForm2::AddCallLine(const std::string& line) {
    Memo1->appendPlainText(FromCp1252(line));
    // Painted at once (the digits may follow), but once per turn of the event
    // loop: the calls of a burst after the first are painted with the next turn.
    if (listPainted_) {
        Memo1->update();
        return;
    }
    Memo1->repaint();
    listPainted_ = true;
    QTimer::singleShot(0, this, [this] { listPainted_ = false; });
}

void TForm2::NoteCall(const NotedCall& call) {
    OfferBlockLast(*BlockLast, call.number, call.name, call.blocked);
    if (Forms().Form8) Forms().Form8->NoteCall(call.number, call.name, call.rejected, call.blocked);
}

void TForm2::ShowNotice(const std::string& text) {
    std::fprintf(stderr, "ringlova: %s\n", Cp1252ToUtf8(text).c_str());
    // Every notice of the calls stays readable: a new one joins what is shown.
    QString shown = FromCp1252(text);
    if (CallNotice->Showing()) shown = CallNotice->Text() + QStringLiteral("\n\n") + shown;
    constexpr qsizetype kMostShown = 4000;  // the newest, should many come before the box is closed
    if (shown.size() > kMostShown) shown = shown.right(kMostShown);
    CallNotice->Show(shown);
}

CallDecider& TForm2::Decider() { return pipeline_->Decider(); }

void TForm2::RefreshViewer() {
    if (Forms().Form7) Forms().Form7->RefreshViewer();
}

}  // namespace ringlova
