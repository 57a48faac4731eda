#include "app/lines.h"

#include "common/cp1252.h"
#include "core/call_origin.h"
#include "lines/call_monitor.h"
#include "lines/line_settings.h"
#include "lines/lines_log.h"
#include "lines/sip_extension.h"
#include "ui/lines_dialog.h"
#include "ui/lines_status.h"
#include "ui/main_window.h"
#include "ui/parts/panel_bar.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/notice_box.h"
#include "ui/parts/tray_icon.h"
#include "ui/parts/ttimer.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace ringlova {

namespace {
constexpr int kEarlyCallPauseMs = 20;
}  // namespace

ProgramLines::ProgramLines(TForm2& main, QAction* before)
    : main_(main),
      dialog_(std::make_unique<TLinesDialog>()),
      status_(new TLinesStatus(main.StatusBar1)),
      notice_(new TNoticeBox(&main)) {
    Linjer = new QAction(QStringLiteral("&Linjer..."), main.Installningar);
    main.Installningar->insertAction(before, Linjer);
    QObject::connect(Linjer, &QAction::triggered, dialog_.get(), [this] { RunGuarded([this] { dialog_->LinjerClick(); }); });
    dialog_->OnSaved = [this] { Start(); };
}

ProgramLines::~ProgramLines() { Stop(); }

void ProgramLines::Stop() {
    sources_.clear();
    status_->SetLines({});
    main_.SetTrayTipPart("lines", {});
}

void ProgramLines::Start() {
    Stop();
    LineSettings settings;
    try {
        settings = ReadLineSettings();
    } catch (const std::exception& error) {
        LinesLog(std::string("lines not started: ") + Cp1252ToUtf8(error.what()));
        throw;
    }
    // The extension's password file keeps only the extension from starting:
    // the router's calls still come.
    std::string sipProblem;
    std::exception_ptr sipError;
    if (settings.Sip.Enabled()) {
        try {
            LoadSipPassword(settings.Sip);
        } catch (const std::exception& error) {
            sipProblem = Cp1252ToUtf8(error.what());
            sipError = std::current_exception();
            LinesLog(settings.Sip.Label + ": not started: " + sipProblem);
        }
    }
    const auto onCall = [this](const LineCall& call) { Take(call); };
    std::vector<std::string> labels;
    if (settings.CallMonitor.Enabled()) {
        const std::size_t index = sources_.size();
        sources_.push_back(std::make_unique<CallMonitor>(
            settings.CallMonitor, onCall, [this, index](const LineStatus& s) { StateChanged(index, s); }));
    }
    if (settings.Sip.Enabled() && !sipError) {
        const std::size_t index = sources_.size();
        sources_.push_back(std::make_unique<SipExtension>(
            settings.Sip, onCall, [this, index](const LineStatus& s) { StateChanged(index, s); }));
    }
    for (const auto& source : sources_) labels.push_back(source->Label());
    if (sipError) labels.push_back(settings.Sip.Label);  // shown, with why it is not started
    status_->SetLines(labels);
    for (const auto& source : sources_) source->Start();
    if (sipError) {
        status_->SetState(labels.size() - 1, {LineState::Stopped, sipProblem, true});
        main_.SetTrayTipPart("lines", status_->Summary());
        std::rethrow_exception(sipError);  // told as any other error of the start
    }
}

void ProgramLines::Take(const LineCall& call) {
    // A call that comes before the start-up sequence has read ringning.ini waits for it.
    if (main_.Timer1->Enabled()) {
        QTimer::singleShot(kEarlyCallPauseMs, dialog_.get(), [this, call] { Take(call); });
        return;
    }
    // A line that sends no number has been told to keep it back: a private caller.
    main_.TakeLineCall(NumberFromLine(call.Number), call.Number.empty() ? "P" : call.Number,
                       CallOrigin{call.Kind, Utf8ToCp1252(call.Label), call.Reject});
}

void ProgramLines::StateChanged(std::size_t index, const LineStatus& status) {
    status_->SetState(index, status);
    main_.SetTrayTipPart("lines", status_->Summary());
    if (status.Problem) {
        notice_->Show(QString::fromStdString(sources_.at(index)->Label() + ": " + status.Text) +
                      QStringLiteral("\n\nRinglova försöker igen av sig själv."));
    } else if (status.State == LineState::Ready && notice_->Showing()) {
        notice_->Close();
    }
}

}  // namespace ringlova
