/*
 * Runs the call sources beside the modem and passes on what they report. Start reads the settings,
 * builds a source for each enabled section, gives every source a row in the status display and
 * then sets them going; saving in the dialog runs it again. From then on calls go through Take to
 * the main window and state changes through StateChanged to the status row, the tray tip and the
 * notice box. A source's index in sources_ is also its row number, and the code relies on the two
 * staying equal.
 */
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

// Only builds the menu item, dialog and displays; no source runs until Start is called.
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

// The sources go first, as their callbacks use the other members through this.
ProgramLines::~ProgramLines() { Stop(); }

void ProgramLines::Stop() {
    // Destroys the sources before their rows are emptied, so none is left to report to a row that
    // is gone.
    sources_.clear();
    status_->SetLines({});
    main_.SetTrayTipPart("lines", {});
}

void ProgramLines::Start() {
    // Start also serves as a restart, so the old sources must go first. If reading the settings
    // then fails, all lines stay off.
    Stop();
    LineSettingsBySource read;
    try {
        read = ReadLineSettingsBySource();
    } catch (const std::exception& error) {
        LinesLog(std::string("lines not started: ") + Cp1252ToUtf8(error.what()));
        throw;
    }
    LineSettings& settings = read.Settings;
    // A source that cannot start (a value not allowed in its section, the
    // extension's password file) keeps only itself off: the other's calls
    // still come. Each such source is shown off, with why.
    struct Off {
        std::string label;
        std::string problem;  // CP1252
    };
    std::vector<Off> off;
    if (!read.CallMonitorProblem.empty()) off.push_back({settings.CallMonitor.Label, read.CallMonitorProblem});
    if (!read.SipProblem.empty()) off.push_back({settings.Sip.Label, read.SipProblem});
    if (settings.Sip.Enabled()) {
        try {
            LoadSipPassword(settings.Sip);
        } catch (const std::exception& error) {
            off.push_back({settings.Sip.Label, error.what()});
            // Defaults replace the section so that the Enabled test below does not start an
            // extension without its password. The label was copied into off first, as it is lost
            // here.
            settings.Sip = SipSettings{};
        }
    }
    for (const Off& o : off) LinesLog(o.label + ": not started: " + Cp1252ToUtf8(o.problem));

    const auto onCall = [this](const LineCall& call) { Take(call); };
    std::vector<std::string> labels;
    if (settings.CallMonitor.Enabled()) {
        // Taken before push_back, so it is the place the new source will get: 0 for the call
        // monitor, then 1 for the extension, or 0 for the extension when the call monitor is off.
        const std::size_t index = sources_.size();
        sources_.push_back(std::make_unique<CallMonitor>(
            settings.CallMonitor, onCall, [this, index](const LineStatus& s) { StateChanged(index, s); }));
    }
    if (settings.Sip.Enabled()) {
        const std::size_t index = sources_.size();
        sources_.push_back(std::make_unique<SipExtension>(
            settings.Sip, onCall, [this, index](const LineStatus& s) { StateChanged(index, s); }));
    }
    // Running sources come first and those kept off after them, which keeps the captured indexes
    // valid as row numbers. With one source running and one off, row 0 is the running one and row
    // 1, sources_.size() + 0, the other.
    for (const auto& source : sources_) labels.push_back(source->Label());
    for (const Off& o : off) labels.push_back(o.label);
    status_->SetLines(labels);
    // Started only when every source and row is in place, because a state report looks up both by
    // index.
    for (const auto& source : sources_) source->Start();
    if (off.empty()) return;
    std::string told;
    for (std::size_t i = 0; i < off.size(); ++i) {
        status_->SetState(sources_.size() + i, {LineState::Stopped, Cp1252ToUtf8(off[i].problem), true});
        told += (i ? "\n" : "") + off[i].problem;
    }
    // The rows of sources kept off are set directly, not through StateChanged, so the tray tip has
    // to be brought up to date here.
    main_.SetTrayTipPart("lines", status_->Summary());
    // Thrown last, after the working sources were started: an exception of this kind from Start
    // does not mean that all lines are off.
    throw LineSettingsError(told);  // told as any other error of the start
}

void ProgramLines::Take(const LineCall& call) {
    // A call that comes before the start-up sequence has read ringning.ini waits for it.
    if (main_.Timer1->Enabled()) {
        // Tries again every 20 ms until Timer1 is off. The call is captured by value, since the
        // reference may not outlive this function, and the dialog as context drops a waiting retry
        // when it is destroyed.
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
