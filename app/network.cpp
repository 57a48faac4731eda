/*
 * Turns the network settings into one running broker connection tied to the main window. Start
 * first undoes what an earlier Start set up, then takes one of two roles: as a display, calls from
 * the broker end in the window's ShowReceivedCall; otherwise the window's call pipeline hands its
 * calls to publisher_, which passes them on to the network. State reports feed the indicator, the
 * tray tip and the notice.
 */
#include "app/network.h"

#include "common/cp1252.h"
#include "core/network_call.h"
#include "namebase/block_caller.h"
#include "net/mqtt_network.h"
#include "net/mqtt_settings.h"
#include "net/net_log.h"
#include "ui/main_window.h"
#include "ui/network_dialog.h"
#include "ui/network_indicator.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/notice_box.h"
#include "ui/parts/panel_bar.h"
#include "ui/parts/tray_icon.h"
#include "ui/parts/ttimer.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace ringlova {

namespace {
constexpr int kEarlyCallPauseMs = 20;
}  // namespace

void ProgramNetwork::LastCallPublisher::PublishCall(const NetworkCall& call) noexcept {
    try {
        Last = call;
    } catch (...) {
        // A failed copy must not leave an earlier caller for BlockLast to block; the call itself
        // still goes to the network.
        Last.reset();
    }
    if (Network) Network->PublishCall(call);
}

ProgramNetwork::ProgramNetwork(TForm2& main)
    : main_(main), dialog_(std::make_unique<TNetworkDialog>()), notice_(std::make_unique<TNoticeBox>(&main)) {
    Natverk = main.Installningar->addAction(QStringLiteral("&Nätverk..."));
    QObject::connect(Natverk, &QAction::triggered, dialog_.get(), [this] { RunGuarded([this] { dialog_->NatverkClick(); }); });
    dialog_->OnSaved = [this] { Start(); };
}

ProgramNetwork::~ProgramNetwork() { Stop(); }

void ProgramNetwork::Stop() {
    // The window lets go of the publisher, and the publisher of the network, before the network is
    // destroyed, so no call reaches a dead object. publisher_.Last stays, so BlockLast still finds
    // the caller after a restart.
    main_.SetCallPublisher(nullptr);
    publisher_.Network = nullptr;
    network_.reset();
    main_.SetDisplayOnly(false);
    if (indicator_) {
        delete indicator_;
        indicator_ = nullptr;
        main_.SetTrayTipPart("network", {});
    }
    // After a restart a refusal is told again, even with the same text.
    lastNotice_.clear();
}

void ProgramNetwork::Show(const NetworkCall& call) {
    // A call that comes before the start-up sequence has read ringning.ini
    // (the broker hands on what waited for this display) waits for it.
    if (main_.Timer1->Enabled()) {
        // Tries a copy of the call again every 20 ms until the timer is off; with the dialog as
        // context, a pending try is dropped when the dialog goes.
        QTimer::singleShot(kEarlyCallPauseMs, dialog_.get(), [this, call] { Show(call); });
        return;
    }
    main_.ShowReceivedCall(call);
}

void ProgramNetwork::ShowState(const NetworkState& state) {
    if (!indicator_) return;
    indicator_->SetState(state);
    main_.SetTrayTipPart("network", NetworkStateLine(state));
    // Told once per refusal: the same one again (each retry) stays quiet.
    if (!state.Notice.empty() && state.Notice != lastNotice_) {
        notice_->Show(QStringLiteral("Nätverket: ") + QString::fromStdString(state.Notice));
    }
    // A state without a notice empties this, so a refusal that comes back later is told again.
    lastNotice_ = state.Notice;
}

void ProgramNetwork::BlockLast() {
    if (!publisher_.Last) {
        NetLog("block the last caller: no call yet in this run");
        return;
    }
    const NetworkCall& last = *publisher_.Last;
    if (!CanBlock(last.Number)) {
        NetLog("block the last caller: " + Cp1252ToUtf8(last.Number) + " cannot be blocked");
        return;
    }
    RunGuarded([&] {
        BlockCaller(last.Number, last.Name);
        NetLog("blocked the last caller " + Cp1252ToUtf8(last.Number) + " in the name base");
    });
}

void ProgramNetwork::Start() {
    Stop();
    const auto settings = ReadMqttSettings();
    if (!settings || !settings->Enabled()) return;
    try {
        CheckMqttSettings(*settings);
    } catch (const std::exception& error) {
        NetLog(std::string("network not started: ") + Cp1252ToUtf8(error.what()));
        throw;
    }
    // ShowState ignores reports while there is no indicator, so it is made before the network that
    // reports.
    indicator_ = new TNetworkIndicator(main_.StatusBar1);
    ShowState({});
    const MqttNetwork::Mode mode = MqttNetwork::ModeFor(*settings);
    MqttNetwork::Handlers handlers;
    handlers.State = [this](const NetworkState& state) { ShowState(state); };
    if (mode == MqttNetwork::Mode::Display) {
        main_.SetDisplayOnly(true);
        handlers.Call = [this](const NetworkCall& call) { Show(call); };
        network_ = std::make_unique<MqttNetwork>(*settings, mode, std::move(handlers));
    } else {
        handlers.BlockLast = [this] { BlockLast(); };
        network_ = std::make_unique<MqttNetwork>(*settings, mode, std::move(handlers));
        publisher_.Network = network_.get();
        main_.SetCallPublisher(&publisher_);
    }
}

}  // namespace ringlova
